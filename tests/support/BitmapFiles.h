// tests/support/BitmapFiles.h: Windows bitmap files written byte by byte, plain pictures to fill
// them, and bytes written to a file; without Qt, for the tests, the benchmark, the fuzz seeds and
// the end-to-end driver.
#pragma once

#include "pictures/readers/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

inline void PutLE(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// An uncompressed 24-bit bottom-up Windows bitmap of the given picture.
inline std::string Bmp24(const Bitmap& picture)
{
    const std::uint32_t stride = (std::uint32_t(picture.Width) * 3 + 3) & ~3u;
    std::string out = "BM";
    PutLE(out, 54 + stride * std::uint32_t(picture.Height), 4);
    PutLE(out, 0, 4);
    PutLE(out, 54, 4);
    PutLE(out, 40, 4);
    PutLE(out, std::uint32_t(picture.Width), 4);
    PutLE(out, std::uint32_t(picture.Height), 4);
    PutLE(out, 1, 2);
    PutLE(out, 24, 2);
    for (int i = 0; i < 6; ++i)
        PutLE(out, 0, 4);
    for (int y = picture.Height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < picture.Width; ++x) {
            const Colour c = picture.Pixel(x, y);
            row += char(c & 0xFF);
            row += char((c >> 8) & 0xFF);
            row += char((c >> 16) & 0xFF);
        }
        row.resize(stride, '\0');
        out += row;
    }
    return out;
}

// A run-length (RLE8) Windows bitmap that claims width x height but holds only its end code,
// so every pixel reads as its one palette colour, whatever size it claims.
inline std::string Rle8Claiming(std::uint32_t width, std::uint32_t height, Colour colour)
{
    std::string out = "BM";
    PutLE(out, 54 + 4 + 2, 4);
    PutLE(out, 0, 4);
    PutLE(out, 54 + 4, 4);
    PutLE(out, 40, 4);
    PutLE(out, width, 4);
    PutLE(out, height, 4);
    PutLE(out, 1, 2);
    PutLE(out, 8, 2);
    PutLE(out, 1, 4);   // BI_RLE8
    PutLE(out, 2, 4);
    PutLE(out, 2835, 4);
    PutLE(out, 2835, 4);
    PutLE(out, 1, 4);   // one palette entry
    PutLE(out, 0, 4);
    PutLE(out, colour & 0xFFFFFF, 4);
    return out + std::string("\0\1", 2);
}

// False when the file cannot be made or not all of it is written.
inline bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

inline Bitmap SolidBitmap(int width, int height, Colour colour)
{
    Bitmap b;
    b.SetSize(width, height);
    std::fill(b.Pixels.begin(), b.Pixels.end(), colour);
    return b;
}
