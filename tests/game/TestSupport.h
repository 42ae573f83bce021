// tests/game/TestSupport.h: boards drawn as text, pictures compared in a test, and small bitmap files written for tests.
#pragma once

#include "engine/Bitmap.h"
#include "engine/Board.h"
#include "tests/support/Boards.h"

#include <QString>

#include <cstdio>
#include <string>

// "1 2 3 / 4 5 6 / 7 8 _": pieces as their labels (piece p is p + 1), "_" for the empty cell.
inline QString BoardText()
{
    QString text;
    for (int i = 0; i < CellCount; ++i) {
        if (i > 0)
            text += i % 3 == 0 ? " / " : " ";
        const std::int8_t cell = GameState.Board[std::size_t(i)];
        text += cell == BlankCell ? QString("_") : QString::number(cell + 1);
    }
    return text;
}

inline void SetBoard(const std::string& text)
{
    int i = 0;
    for (char ch : text) {
        if (ch == '_') {
            GameState.Board[std::size_t(i)] = BlankCell;
            GameState.BlankColumn = i % 3;
            GameState.BlankRow = i / 3;
            ++i;
        } else if (ch >= '1' && ch <= '8') {
            GameState.Board[std::size_t(i++)] = std::int8_t(ch - '1');
        }
    }
}

// Fails the Qt test, naming the first pixel that differs, unless the pictures match pixel for
// pixel. The benchmarks share this header without Qt Test, so the test file includes <QTest>.
#define COMPARE_PICTURES(actual, expected)                                                          \
    do {                                                                                           \
        const std::string difference = PictureDifference(actual, expected);                      \
        QVERIFY2(difference.empty(), difference.c_str());                                        \
    } while (false)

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

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline Bitmap SolidBitmap(int width, int height, Colour colour)
{
    Bitmap b;
    b.SetSize(width, height);
    std::fill(b.Pixels.begin(), b.Pixels.end(), colour);
    return b;
}
