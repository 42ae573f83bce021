// app/FontsPosix.cpp: the faces on Linux: fontconfig's, and the stand-in for MS Sans Serif.
#include "app/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

void ChooseFontEngine() {}

void KeepFontEngineToTheGame() {}

void RegisterFonts()
{
    // The stand-in for MS Sans Serif lives in a folder that fontconfig does not index.
    if (!QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))) {
#ifdef MS_SANS_SERIF_FONT_FILE
        QFontDatabase::addApplicationFont(QStringLiteral(MS_SANS_SERIF_FONT_FILE));
#endif
    }
}

QString DrawnFamily(const QString& face) { return face; }

bool BitmapOnly(const QString& family) { return !QFontDatabase::isScalable(family); }
