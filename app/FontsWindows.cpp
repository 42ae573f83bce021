// app/FontsWindows.cpp: the faces on Windows: those the game ships in its "fonts" folder, drawn
// by FreeType with the same hinting as on Linux.
#include "app/Fonts.h"

#include "app/QtSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QSet>

namespace {

// The shipped stand-in for MS Sans Serif carries the name of Windows' own bitmap face, whose
// glyphs are not the ones the layouts were measured with. Under one name, Qt would choose
// between the two by style and size and could draw Windows' own; so the stand-in is
// registered under a name of its own, as long as the old one, so that its name table can be
// rewritten in place.
const QString StandInFace = QStringLiteral("MS Sans Serif");
const QString StandInFamily = QStringLiteral("Pictaria Sans");

// The faces registered under a name of their own, by the name the layouts use.
QHash<QString, QString>& Renamed()
{
    static QHash<QString, QString> renamed;
    return renamed;
}

// Qt's Windows font database counts every face registered from a file as scalable, where
// fontconfig tells a face that holds only bitmaps; these are the shipped faces with bitmaps
// of their own, drawn only in their sizes.
QSet<QString>& Bitmapped()
{
    static QSet<QString> bitmapped;
    return bitmapped;
}

// Whether the platform variable is the game's own choice rather than the user's.
bool& ChoseFontEngine()
{
    static bool chose = false;
    return chose;
}

}   // namespace

void ChooseFontEngine()
{
    // FreeType, which Qt for Windows carries, draws the faces as it does on Linux; GDI measures
    // a bitmap face one way and draws it another. A platform the user names stays theirs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
        ChoseFontEngine() = true;
    }
}

void KeepFontEngineToTheGame()
{
    // What the shell opens for the game inherits its environment, and would start with it.
    if (ChoseFontEngine())
        qunsetenv("QT_QPA_PLATFORM");
    ChoseFontEngine() = false;
}

void RegisterFonts()
{
    // Qt's FreeType database finds the system's font files, once, through the registry keys
    // that list them, opened as settings: the user's is created where it is missing. Listed with
    // the user's registry sealed, Qt takes the machine's fonts, and the game writes nothing.
    {
        const SealedSettings sealed;
        QFontDatabase::families();
    }
    // The faces travel with the program, and nothing is installed into the system.
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString& name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray font = file.readAll();
        const QByteArray renamedFont = WithFamilyName(font, StandInFace, StandInFamily);
        const bool renamed = !renamedFont.isEmpty();
        if (renamed)
            font = renamedFont;
        const int id = QFontDatabase::addApplicationFontFromData(font);
        if (id < 0)
            continue;
        if (renamed)
            Renamed().insert(StandInFace, StandInFamily);
        if (HoldsBitmaps(font))
            for (const QString& family : QFontDatabase::applicationFontFamilies(id))
                Bitmapped().insert(family);
    }
}

QString DrawnFamily(const QString& face)
{
    return Renamed().value(face, face);
}

bool BitmapOnly(const QString& family)
{
    return Bitmapped().contains(family) || !QFontDatabase::isScalable(family);
}
