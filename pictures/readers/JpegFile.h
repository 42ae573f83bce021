// pictures/readers/JpegFile.h: reading JPEG files through libjpeg, point-sampled to a size.
#pragma once

#include "pictures/readers/Bitmap.h"
#include "pictures/readers/Memory.h"
#include "pictures/readers/PictureError.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// A progressive (or any multi-scan) picture is decoded into coefficients of the whole picture:
// libjpeg's arrays take 128 bytes for each 8 x 8 block of each component, the compact store
// (JpegCoefficients.h) whole blocks only where sampled pixels read them and a few bytes for
// every other. Such a picture is refused from its header alone when libjpeg's arrays would need
// more than this many bytes for each byte of the file.
// A Huffman-coded DC scan spends at least one bit on each block, so no whole, well-formed file
// of that coding reaches it (a picture of one flat colour in libjpeg's progression needs 500),
// while a few kilobytes that claim hundreds of megapixels do: those are cut short or forged.
// Arithmetic coding can spend less than a bit on a block, so a nearly flat picture coded that
// way may be refused too.
inline constexpr std::uint64_t MaxCoefficientBytesPerFileByte = 1024;

// The most working memory libjpeg may take for one picture: the smallest of a quarter of the
// physical memory, the room left under the cgroup's limit and the room left under the
// address-space limit; at least one byte. A picture whose coefficients could need more is
// refused as soon as decoding starts, before they are allocated: for the compact store, the
// most it can take for the pixels sampled.
std::uint64_t JpegMemoryCap(const MemoryBounds& bounds);

// The cap that loads apply: the machine's, read afresh for each multi-scan picture, or the
// one a test sets (JpegFileHooks.h).
std::uint64_t JpegMemoryCap();

// A multi-scan picture's coefficients go to the compact store (pictures/readers/JpegCoefficients.h)
// only where its memory matters: where libjpeg's own arrays would take more than this many
// bytes, or more than half the memory cap. The store's packing of each block between scans costs
// time (bench/README.md measures how much), so a smaller picture keeps libjpeg's arrays.
inline constexpr std::uint64_t CompactCoefficientsFrom = 64'000'000;

// Two readers give the same pixels. The row reader uses libjpeg's public interface only
// (jpeg_skip_scanlines, jpeg_read_scanlines): it decodes each sampled row whole and skips the
// others. The sampled reader decodes baseline YCbCr and greyscale pictures one iMCU row
// (8 or 16 rows) at a time, storing and transforming only the blocks that sampled pixels need;
// it relies on libjpeg-turbo's private structures, so it is built only where a check at
// configure time passes against the installed library. Both entropy-decode every row up to the
// last sampled one, and the sampled reader does no more than that for the rows and blocks that
// no sampled pixel needs, so it is never the slower. `Sampled` is the game's choice: the sampled
// reader where it is built and handles the picture, the row reader otherwise; `Rows` takes the
// row reader always.
enum class JpegReader { Sampled, Rows };

// Decodes at full size with the accurate integer inverse DCT and default upsampling, turns
// the picture upright as its Exif orientation says (ExifOrientation.h), then point-samples to
// width x height (0 x 0 for the upright size), exactly as decoding the whole picture, turning
// and sampling it would. Only the stored rows and columns that target pixels sample are read,
// so memory does not grow with the picture. Throws PictureError when the file cannot
// be opened, its header cannot be read, it is too large (more than MaxPicturePixels, or
// coefficients beyond the cap or out of proportion to the file), or its data cannot be decoded. Data
// that libjpeg recovers from with a warning is decoded as it comes.
Bitmap LoadJpegFile(const std::string& path, std::int32_t width, std::int32_t height,
                    JpegReader reader = JpegReader::Sampled);

// The same, a step at a time: the board runs it to the end in one call, the picture dialog's
// preview a slice at a time between the window's events. Both get the same pixels. Each step
// does some work (a buffer of a multi-scan picture's scans, a sampled row, an iMCU row of the
// sampled reader) before it looks at the deadline, and stops at the first chance after it.
// Destroying the object stops the decode and frees all its memory.
class JpegFileDecode {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the file and reads its header; throws PictureError as LoadJpegFile does.
    JpegFileDecode(const std::string& path, std::int32_t width, std::int32_t height,
                   JpegReader reader = JpegReader::Sampled);
    ~JpegFileDecode();
    JpegFileDecode(const JpegFileDecode&) = delete;
    JpegFileDecode& operator=(const JpegFileDecode&) = delete;

    // Decodes on until the picture is done (true) or the deadline has passed (false); throws
    // PictureError when the data cannot be decoded.
    bool Step(Clock::time_point deadline = Clock::time_point::max());
    // The picture, once Step has said it is done.
    Bitmap Take();

    class Picture;
    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
};

// The same for a JPEG held in memory (a picture stored in the program), and the upright size
// its header declares, read without decoding anything else. Both throw PictureError as above.
Bitmap LoadJpegData(const std::string& bytes, std::int32_t width, std::int32_t height);
std::pair<std::int32_t, std::int32_t> JpegDataSize(const std::string& bytes);
