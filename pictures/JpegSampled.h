// pictures/JpegSampled.h: the sampled JPEG reader, which decodes only the blocks that sampled pixels need.
#pragma once

#include "engine/Bitmap.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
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
// would give. Needs a picture it handles, with decompression not yet started. libjpeg's
// error_exit must longjmp to `step`; returns false when it did.
bool ReadSampledJpeg(jpeg_decompress_struct& cinfo, std::jmp_buf& step, const std::vector<std::int32_t>& columns,
                     const std::vector<std::int32_t>& rows, Bitmap& out);
