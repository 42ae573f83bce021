// pictures/BitmapFile.h: reading Windows bitmap files, whole or point-sampled to a size.
#pragma once

#include "engine/Bitmap.h"
#include "pictures/PictureError.h"

#include <cstdint>
#include <string>

// Reads the whole file into a bitmap of its stored size; throws PictureError on any failure.
Bitmap LoadBitmapFile(const std::string& path);

// Reads the file point-sampled to width x height, reading only the rows that are sampled
// (all of them for run-length compressed files, one at a time).
Bitmap LoadBitmapFile(const std::string& path, std::int32_t width, std::int32_t height);
