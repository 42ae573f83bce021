// app/FontsWindows.cpp: the faces on Windows: those the game ships in its "fonts" folder, drawn
// by FreeType with the same hinting as on Linux.
#include "app/Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QSet>
#include <QtEndian>

namespace {

// The shipped stand-in for MS Sans Serif carries the name of Windows' own bitmap face, whose
// glyphs are not the ones the layouts were measured with. Under one name, Qt would choose
// between the two by style and size and could draw Windows' own; so the stand-in is
// registered under a name of its own, as long as the old one, so that its name table can be
// rewritten in place.
const QString StandInFace = QStringLiteral("MS Sans Serif");
const QString StandInFamily = QStringLiteral("Pictaria Sans");
static_assert(sizeof("MS Sans Serif") == sizeof("Pictaria Sans"));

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

struct Table {
    qsizetype offset = 0, length = 0;
};

// Where a table of a TrueType file lies; an empty table when the file has none or is cut short.
Table FindTable(const QByteArray& font, const char (&tag)[5])
{
    const auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromBigEndian<quint32>(font.constData() + at); };
    if (font.size() < 12)
        return {};
    for (int i = 0, count = u16(4); i < count; ++i) {
        const qsizetype entry = 12 + 16 * qsizetype(i);
        if (entry + 16 > font.size())
            return {};
        const Table table{qsizetype(u32(entry + 8)), qsizetype(u32(entry + 12))};
        if (font.mid(entry, 4) == QByteArray(tag))
            return table.offset + table.length <= font.size() ? table : Table{};
    }
    return {};
}

// Rewrites the family and full names (name IDs 1, 4 and 16) that read `from` to read `to`, of
// the same length, in Macintosh Roman and in UTF-16 alike. False when no name read `from`.
bool Rename(QByteArray& font, const QString& from, const QString& to)
{
    const Table name = FindTable(font, "name");
    if (name.length < 6)
        return false;
    const auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    const auto utf16 = [](const QString& text) {
        QByteArray bytes;
        for (QChar c : text)
            bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        return bytes;
    };
    const qsizetype strings = name.offset + u16(name.offset + 4);
    bool renamed = false;
    for (int i = 0, count = u16(name.offset + 2); i < count; ++i) {
        const qsizetype record = name.offset + 6 + 12 * qsizetype(i);
        if (record + 12 > name.offset + name.length)
            break;
        const int id = u16(record + 6);
        const qsizetype length = u16(record + 8), at = strings + u16(record + 10);
        if ((id != 1 && id != 4 && id != 16) || at + length > name.offset + name.length)
            continue;
        const bool mac = u16(record) == 1;
        const QByteArray was = mac ? from.toLatin1() : utf16(from);
        if (font.mid(at, length) == was) {
            font.replace(at, length, mac ? to.toLatin1() : utf16(to));
            renamed = true;
        }
    }
    return renamed;
}

}   // namespace

void ChooseFontEngine()
{
    // FreeType, which Qt for Windows carries, draws the faces as it does on Linux; GDI measures
    // a bitmap face one way and draws it another. A platform the user names stays theirs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}

void RegisterFonts()
{
    // The faces travel with the program, and nothing is installed into the system.
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString& name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray font = file.readAll();
        const bool renamed = Rename(font, StandInFace, StandInFamily);
        const int id = QFontDatabase::addApplicationFontFromData(font);
        if (id < 0)
            continue;
        if (renamed)
            Renamed().insert(StandInFace, StandInFamily);
        if (FindTable(font, "EBLC").length > 0)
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
