// pictures/readers/BitmapFile.h: reading Windows bitmap files, whole, point-sampled to a size, or clipped.
#pragma once

#include "pictures/readers/Bitmap.h"
#include "pictures/readers/PictureError.h"

#include <cstdint>
#include <string>

// Reads the whole file into a bitmap of its stored size; throws PictureError on any failure.
Bitmap LoadBitmapFile(const std::string& path);

// Reads the file point-sampled to width x height, reading only the rows that are sampled
// (all of them for run-length compressed files, one at a time).
Bitmap LoadBitmapFile(const std::string& path, std::int32_t width, std::int32_t height);

// Reads the top-left min(width, maxWidth) x min(height, maxHeight) pixels at their stored size.
// Only that region is ever held, so a file claiming a huge size costs no more memory than a
// small one (a run-length compressed file is still decoded to its end, a row at a time).
Bitmap LoadBitmapFileClipped(const std::string& path, std::int32_t maxWidth, std::int32_t maxHeight);
