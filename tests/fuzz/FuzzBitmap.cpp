// tests/fuzz/FuzzBitmap.cpp: the bitmap reader on arbitrary bytes, at board size, at a small size
// and clipped to an overlay's visible corner.
#include "FuzzTarget.h"

#include "pictures/readers/BitmapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzInputFile(data, size);
    try {
        const Bitmap board = LoadBitmapFile(path, 321, 240);
        if (board.Width != 321 || board.Height != 240)
            __builtin_trap();
    } catch (const PictureError&) {
    }
    // The overlays' read: whatever size the header claims, no more than the corner is made.
    try {
        const Bitmap overlay = LoadBitmapFileClipped(path, 319, 238);
        if (overlay.Width <= 0 || overlay.Width > 319 || overlay.Height <= 0 || overlay.Height > 238)
            __builtin_trap();
    } catch (const PictureError&) {
    }
    if (size < 4096) {
        try {
            LoadBitmapFile(path, 40, 30);
        } catch (const PictureError&) {
        }
    }
    return 0;
}
