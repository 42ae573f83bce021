// pictures/readers/Bitmap.cpp: sizing, drawing, filling and copying the game's rasters.
#include "pictures/readers/Bitmap.h"

#include <algorithm>

// Sizes rasters and moves pixels between them, clipping each operation to the target so that
// callers may pass positions partly or wholly outside it. The two drawing functions ask Clip for
// the visible offsets within the block and loop over just those, while FillRect and CopyRect trim
// their own bounds. Only SetSize changes a bitmap's dimensions.
void Bitmap::SetSize(std::int32_t width, std::int32_t height)
{
    // A negative size counts as 0, which leaves the bitmap empty.
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    Pixels.assign(std::size_t(Width) * std::size_t(Height), clWhite);
}

namespace {

// The part of a width x height block at (x, y) of the source that lands inside the target,
// as offsets into the block.
struct Span {
    std::int32_t first, last;   // [first, last)
};

Span Clip(std::int32_t at, std::int32_t length, std::int32_t limit)
{
    // With at = -3, length = 10 and limit = 5 this gives [3, 8), which lands on target pixels 0 to
    // 4. A block wholly outside gives last <= first.
    return {std::max(0, -at), std::min(length, limit - at)};
}

}   // namespace

void Draw(Bitmap& target, std::int32_t x, std::int32_t y, const Bitmap& src)
{
    const Span cols = Clip(x, src.Width, target.Width);
    const Span rows = Clip(y, src.Height, target.Height);
    // std::copy must not get a reversed range; the row loop needs no such test, as it simply does
    // not run.
    if (cols.first >= cols.last)
        return;
    for (std::int32_t sy = rows.first; sy < rows.last; ++sy) {
        const Colour* from = src.Row(sy);
        // Shifted by x so that one offset indexes both rows: at x = -3 the first offset is 3,
        // which is target column 0.
        Colour* to = target.Row(y + sy) + x;
        if (!src.Transparent) {
            std::copy(from + cols.first, from + cols.last, to + cols.first);
            continue;
        }
        for (std::int32_t sx = cols.first; sx < cols.last; ++sx)
            if (from[sx] != src.TransparentColor)
                to[sx] = from[sx];
    }
}

void DrawEnlarged(Bitmap& target, std::int32_t x, std::int32_t y, const Bitmap& src, std::int32_t factor)
{
    // Also keeps a factor of 0 away from the divisions below.
    if (factor <= 1) {
        Draw(target, x, y, src);
        return;
    }
    // Clipped in enlarged pixels; dividing an offset by factor gives the source pixel, so at
    // factor 3 offsets 3 to 5 all read pixel 1.
    const Span cols = Clip(x, src.Width * factor, target.Width);
    const Span rows = Clip(y, src.Height * factor, target.Height);
    for (std::int32_t ty = rows.first; ty < rows.last; ++ty) {
        const Colour* from = src.Row(ty / factor);
        Colour* to = target.Row(y + ty) + x;
        for (std::int32_t tx = cols.first; tx < cols.last; ++tx) {
            const Colour colour = from[tx / factor];
            if (!src.Transparent || colour != src.TransparentColor)
                to[tx] = colour;
        }
    }
}

void FillRect(Bitmap& target, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
              Colour colour)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, target.Width);
    bottom = std::min(bottom, target.Height);
    // Clamping can leave right below left; the max then makes the fill empty instead of reversed.
    for (std::int32_t y = top; y < bottom; ++y)
        std::fill(target.Row(y) + left, target.Row(y) + std::max(left, right), colour);
}

void CopyRect(Bitmap& target, std::int32_t x, std::int32_t y, const Bitmap& src, std::int32_t srcX, std::int32_t srcY,
              std::int32_t width, std::int32_t height)
{
    // Clip against both bitmaps by trimming the block on each side.
    const std::int32_t skipX = std::max({0, -x, -srcX});
    const std::int32_t skipY = std::max({0, -y, -srcY});
    // From here width and height are end offsets counted from the block's untrimmed corner, not
    // remaining lengths: x = -2, width = 10 and a target 5 wide give skipX = 2 and width = 7, so
    // offsets 2 to 6 are copied.
    width = std::min({width, target.Width - x, src.Width - srcX});
    height = std::min({height, target.Height - y, src.Height - srcY});
    for (std::int32_t row = skipY; row < height; ++row)
        if (width > skipX)
            std::copy(src.Row(srcY + row) + srcX + skipX, src.Row(srcY + row) + srcX + width,
                      target.Row(y + row) + x + skipX);
}
