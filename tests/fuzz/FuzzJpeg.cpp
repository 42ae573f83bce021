// tests/fuzz/FuzzJpeg.cpp: the JPEG reader on arbitrary bytes, at board size and small.
#include "FuzzTarget.h"

#include "pictures/JpegFile.h"
#include "pictures/PictureError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzInputFile(data, size);
    // Every multi-scan input through the compact coefficient store, which otherwise takes only
    // pictures larger than any seed.
    SetCompactCoefficientsForTesting(true);
    // A fixed memory cap. The machine's is read from /proc for each picture, and the fuzzer
    // learns from the comparisons made reading it: what it tried would depend on the machine
    // and the moment.
    SetJpegMemoryCapForTesting(std::uint64_t(1) << 30);
    try {
        const Bitmap board = LoadJpegFile(path, 321, 240);
        if (board.Width != 321 || board.Height != 240)
            __builtin_trap();
        // So small that most blocks of a seed give one pixel, as those of a photo do on the
        // board: the sampled reader's paths for such blocks.
        const Bitmap small = LoadJpegFile(path, 5, 3);
        if (small.Width != 5 || small.Height != 3)
            __builtin_trap();
    } catch (const PictureError&) {
    }
    return 0;
}
