// tests/fuzz/FuzzJpeg.cpp: the JPEG reader on arbitrary bytes, at board size and small.
#include "FuzzTarget.h"

#include "pictures/readers/JpegFile.h"
#include "pictures/readers/JpegFileHooks.h"
#include "pictures/readers/PictureError.h"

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
    // The picture dialog's preview decodes in slices, libjpeg suspended and resumed at every
    // buffer of a multi-scan picture's scans: in the smallest steps there are it must give what
    // the board's decode in one piece gives, or fail where that fails.
    Bitmap stepped;
    bool steppedFailed = false;
    try {
        JpegFileDecode decode(path, 321, 240);
        while (!decode.Step(JpegFileDecode::Clock::time_point::min())) {}
        stepped = decode.Take();
    } catch (const PictureError&) {
        steppedFailed = true;
    }
    bool boardRead = false;
    try {
        const Bitmap board = LoadJpegFile(path, 321, 240);
        boardRead = true;
        if (board.Width != 321 || board.Height != 240)
            __builtin_trap();
        if (steppedFailed || stepped.Pixels != board.Pixels)
            __builtin_trap();
        // So small that most blocks of a seed give one pixel, as those of a photo do on the
        // board: the sampled reader's paths for such blocks.
        const Bitmap small = LoadJpegFile(path, 5, 3);
        if (small.Width != 5 || small.Height != 3)
            __builtin_trap();
    } catch (const PictureError&) {
        if (!boardRead && !steppedFailed)
            __builtin_trap();
    }
    return 0;
}
