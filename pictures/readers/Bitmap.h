// pictures/readers/Bitmap.h: a plain 32-bit raster, the game's own picture type (tiles, overlays, the board).
#pragma once

#include <cstdint>
#include <vector>

using Colour = std::uint32_t;   // 0xFFRRGGBB, the layout of QImage::Format_RGB32

inline constexpr Colour clWhite = 0xFFFFFFFF;
inline constexpr Colour clFuchsia = 0xFFFF00FF;

constexpr Colour RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return 0xFF000000u | (Colour(r) << 16) | (Colour(g) << 8) | Colour(b);
}

struct Bitmap {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<Colour> Pixels;   // row-major, top row first
    // When set, Draw leaves out the pixels of exactly TransparentColor.
    bool Transparent = false;
    Colour TransparentColor = clFuchsia;

    // A bitmap that is given its size is pure white; a 0 x 0 bitmap has never been made.
    void SetSize(std::int32_t width, std::int32_t height);
    bool Empty() const { return Width <= 0 || Height <= 0; }
    Colour Pixel(std::int32_t x, std::int32_t y) const
    {
        return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)];
    }
    Colour* Row(std::int32_t y) { return Pixels.data() + std::size_t(y) * std::size_t(Width); }
    const Colour* Row(std::int32_t y) const { return Pixels.data() + std::size_t(y) * std::size_t(Width); }
};

// Copies src unscaled with its top-left corner at (x, y), clipped to target.
void Draw(Bitmap& target, std::int32_t x, std::int32_t y, const Bitmap& src);

// Draws src enlarged factor times, pixel for pixel: each of its pixels becomes a factor x factor
// block with the block of pixel (0, 0) at (x, y), clipped to target. A transparent bitmap leaves
// out the blocks of its transparent colour, so the rule stays exact at any factor.
void DrawEnlarged(Bitmap& target, std::int32_t x, std::int32_t y, const Bitmap& src, std::int32_t factor);

// Paints the rectangle [left, right) x [top, bottom), clipped to target.
void FillRect(Bitmap& target, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
              Colour colour);

// Copies the width x height block of src at (srcX, srcY) to (x, y) of target; a plain pixel copy.
void CopyRect(Bitmap& target, std::int32_t x, std::int32_t y, const Bitmap& src, std::int32_t srcX, std::int32_t srcY,
              std::int32_t width, std::int32_t height);
