// pictures/JpegFile.h: reading JPEG files through libjpeg, point-sampled to a size.
#pragma once

#include "engine/Bitmap.h"
#include "pictures/PictureError.h"

#include <cstdint>
#include <string>
#include <utility>

// The most working memory libjpeg may take for one picture; a progressive picture whose
// coefficients need more is refused as soon as decoding starts.
inline constexpr long MaxJpegMemory = 256L * 1024 * 1024;

// Decodes at full size with the accurate integer inverse DCT and default upsampling, then
// point-samples to width x height (0 x 0 for the stored size), exactly as decoding the
// whole picture first would. Rows that no target row samples are skipped, and a baseline
// picture is decoded one iMCU row (8 or 16 rows) at a time, so memory does not grow with
// its height. Throws PictureError when the file cannot be opened,
// its header cannot be read, it is too large, or its data cannot be decoded. Data that
// libjpeg recovers from with a warning is decoded as it comes.
Bitmap LoadJpegFile(const std::string& path, std::int32_t width, std::int32_t height);

// The same for a JPEG held in memory (a picture stored in the program), and the size its
// header declares, read without decoding anything else. Both throw PictureError as above.
Bitmap LoadJpegData(const std::string& bytes, std::int32_t width, std::int32_t height);
std::pair<std::int32_t, std::int32_t> JpegDataSize(const std::string& bytes);
