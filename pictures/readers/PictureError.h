// pictures/readers/PictureError.h: the error every picture reader throws for a file it cannot use.
#pragma once

#include <stdexcept>

// A picture file that cannot be opened or read. The messages are the ones the player sees:
// "Cannot open file <path>", "Bitmap image is not valid" or "JPEG image is not valid".
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
