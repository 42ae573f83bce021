// pictures/BitmapFile.h: reading Windows bitmap files.
#pragma once

#include "engine/Bitmap.h"

#include <stdexcept>
#include <string>

// A picture file that cannot be opened or read. The messages are the ones the player sees:
// "Cannot open file <path>" or "Bitmap image is not valid".
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the whole file into a bitmap of its stored size; throws PictureError on any failure.
Bitmap LoadBitmapFile(const std::string& path);
