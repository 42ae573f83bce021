// tests/fuzz/FuzzBitmap.cpp: the bitmap reader on arbitrary bytes, at board size and whole.
#include "FuzzTarget.h"

#include "pictures/BitmapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzInputFile(data, size);
    try {
        const Bitmap board = LoadBitmapFile(path, 321, 240);
        if (board.Width != 321 || board.Height != 240)
            __builtin_trap();
    } catch (const PictureError&) {
    }
    // Whole-size reads are for the small overlays; keep the fuzzer's memory in bounds.
    if (size < 4096) {
        try {
            LoadBitmapFile(path, 40, 30);
        } catch (const PictureError&) {
        }
    }
    return 0;
}
