// app/FontsShipped.cpp: the faces that travel with the program, in its "fonts" folder, where the
// system has not the ones the Linux build draws (Windows, a browser).
#include "app/Fonts.h"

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

// Qt's font databases without fontconfig count every face registered from a file as scalable,
// where fontconfig tells a face that holds only bitmaps; these are the shipped faces with
// bitmaps of their own, drawn only in their sizes.
QSet<QString>& Bitmapped()
{
    static QSet<QString> bitmapped;
    return bitmapped;
}

}   // namespace

void RegisterShippedFonts()
{
    // Nothing is installed into the system: the faces are the program's own.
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

QString DrawnFamily(const QString& face) { return Renamed().value(face, face); }

bool BitmapOnly(const QString& family) { return Bitmapped().contains(family) || !QFontDatabase::isScalable(family); }
