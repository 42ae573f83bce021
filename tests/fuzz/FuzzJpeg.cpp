// tests/fuzz/FuzzJpeg.cpp: the JPEG reader on arbitrary bytes, at board size.
#include "FuzzTarget.h"

#include "pictures/JpegFile.h"
#include "pictures/PictureError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzInputFile(data, size);
    try {
        const Bitmap board = LoadJpegFile(path, 321, 240);
        if (board.Width != 321 || board.Height != 240)
            __builtin_trap();
    } catch (const PictureError&) {
    }
    return 0;
}
