// app/FontFiles.cpp: what the game reads and rewrites in a TrueType file it registers.
#include "app/Fonts.h"

namespace {

// A big-endian number of `bytes` bytes at `at`, as TrueType stores them; bytes past the end read
// as zero.
quint32 Number(const QByteArray& font, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | (at + i < font.size() ? quint8(font[at + i]) : 0u);
    return value;
}

struct Table {
    qsizetype offset = 0, length = 0;
};

// Where a table of a TrueType file lies; an empty table when the file has none or is cut short.
Table FindTable(const QByteArray& font, const char (&tag)[5])
{
    const auto u16 = [&](qsizetype at) { return Number(font, at, 2); };
    const auto u32 = [&](qsizetype at) { return Number(font, at, 4); };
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
    const auto u16 = [&](qsizetype at) { return Number(font, at, 2); };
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
        const bool macRoman = u16(record) == 1;
        const QByteArray was = macRoman ? from.toLatin1() : utf16(from);
        if (font.mid(at, length) == was) {
            font.replace(at, length, macRoman ? to.toLatin1() : utf16(to));
            renamed = true;
        }
    }
    return renamed;
}

}   // namespace

QByteArray WithFamilyName(QByteArray font, const QString& from, const QString& to)
{
    if (from.size() != to.size() || !Rename(font, from, to))
        return {};
    return font;
}

bool HoldsBitmaps(const QByteArray& font) { return FindTable(font, "EBLC").length > 0; }
