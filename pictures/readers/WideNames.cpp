// pictures/readers/WideNames.cpp: UTF-16 names to WTF-8 bytes and back.
#include "pictures/readers/WideNames.h"

// Converts names between UTF-16 and bytes so that wide to narrow and back to wide is exact.
// NarrowName joins surrogate pairs into four-byte sequences and gives a lone surrogate three
// bytes, which WideName accepts. The other direction can lose data: WideName turns malformed bytes
// into U+FFFD.
std::string NarrowName(const std::u16string& wide)
{
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // A high surrogate at the end of the name stays alone. D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600, and ++i consumes the second unit.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(wide[++i]) - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {   // a lone surrogate too
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string WideName(const std::string& narrow)
{
    std::u16string out;
    out.reserve(narrow.size());
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(narrow[i]); };
    const auto continuation = [&](std::size_t i) { return i < narrow.size() && (byte(i) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < narrow.size();) {
        const unsigned char lead = byte(i);
        // Stands unless a branch below decodes a whole sequence; only one byte is then passed
        // over, so C0 AF yields two U+FFFD.
        char32_t c = 0xFFFD;
        std::size_t length = 1;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead < 0xE0 && continuation(i + 1)) {
            c = char32_t(lead & 0x1F) << 6 | (byte(i + 1) & 0x3F);
            length = 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && continuation(i + 1) && continuation(i + 2)) {
            c = char32_t(lead & 0x0F) << 12 | char32_t(byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F);
            length = 3;
            // E0 80 AF would otherwise decode to 0x2F, a slash.
            if (c < 0x800)
                c = 0xFFFD, length = 1;   // an overlong form
        } else if (lead >= 0xF0 && lead < 0xF5 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
            c = char32_t(lead & 0x07) << 18 | char32_t(byte(i + 1) & 0x3F) << 12 | char32_t(byte(i + 2) & 0x3F) << 6 |
                (byte(i + 3) & 0x3F);
            length = 4;
            if (c < 0x10000 || c > 0x10FFFF)
                c = 0xFFFD, length = 1;
        }
        i += length;
        if (c >= 0x10000) {
            // For 0x1F600 the remainder is 0xF600: its upper bits, 0x3D, give D83D and its low
            // ten, 0x200, give DE00.
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}
