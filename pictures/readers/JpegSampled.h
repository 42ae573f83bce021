// pictures/readers/JpegSampled.h: the sampled JPEG reader, which decodes only the blocks that sampled pixels need.
#pragma once

#include "pictures/readers/Bitmap.h"
#include "pictures/readers/JpegErrors.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

// This reader calls libjpeg-turbo's private decoder modules (JpegModules.h), which are not part of
// the library's interface and change between releases. The build compiles it only when a check
// run at configure time against the installed library (cmake/SampledJpeg.cmake) finds its result
// equal to a full decode; JpegFile.cpp's row reader serves every picture otherwise.

// Whether the reader handles the picture whose header `cinfo` has read, with the output colour
// space set: baseline greyscale at 1 x 1, or YCbCr to RGB with luma at 1 x 1, 2 x 1 or 2 x 2
// and chroma at 1 x 1, Huffman-coded in one interleaved scan.
bool SampledJpegHandles(const jpeg_decompress_struct& cinfo);

// Decodes the picture at full size with the accurate integer inverse DCT and default
// upsampling, and writes source pixel (columns[x], rows[y]) to out's pixel (x, y); out is
// already columns.size() x rows.size(). The result is byte for byte what decoding every row
// would give. Needs a picture it handles, with decompression not yet started, and `errors` as
// its error manager; returns false when libjpeg gave up on the data.
bool ReadSampledJpeg(jpeg_decompress_struct& cinfo, JpegErrors& errors, const std::vector<std::int32_t>& columns,
                     const std::vector<std::int32_t>& rows, Bitmap& out);

class ImcuRowDecoder;

// The same a step at a time, one iMCU row at least, until a deadline. The lists, `out` and
// `cinfo` must outlive it.
class SampledJpegDecode {
public:
    enum class Result { Done, More, Failed };
    SampledJpegDecode(jpeg_decompress_struct& cinfo, JpegErrors& errors, const std::vector<std::int32_t>& columns,
                      const std::vector<std::int32_t>& rows, Bitmap& out);
    ~SampledJpegDecode();
    SampledJpegDecode(const SampledJpegDecode&) = delete;
    SampledJpegDecode& operator=(const SampledJpegDecode&) = delete;

    Result Step(std::chrono::steady_clock::time_point deadline);

private:
    jpeg_decompress_struct& cinfo_;
    JpegErrors& errors_;
    const std::vector<std::int32_t>& columns_;
    const std::vector<std::int32_t>& rows_;
    Bitmap& out_;
    std::unique_ptr<ImcuRowDecoder> decoder_;
    std::int32_t next_ = 0, last_ = -1;
    bool done_ = false;
};
