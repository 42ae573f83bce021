// pictures/readers/ExifOrientation.h: which way up a photo stands, from its Exif block, and sampling it that way up.
#pragma once

#include "pictures/readers/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct jpeg_decompress_struct;

// A camera stores the picture as its sensor reads it and says in Exif's orientation tag how to
// show it as the camera was held: 1 as stored, 2 mirrored left to right, 3 turned half round,
// 4 mirrored top to bottom, 5 mirrored about the diagonal from the top-left corner, 6 turned a
// quarter clockwise, 7 mirrored about the other diagonal, 8 turned a quarter anticlockwise.
// 5 to 8 swap width and height.
inline constexpr int AsStored = 1;

// The orientation that one APP1 block (its bytes after the length) gives: "Exif\0\0", a TIFF
// header ("II" or "MM", 42), then in the first IFD the tag 0x0112 as one SHORT from 1 to 8.
// Anything else, and any block that ends early, points outside itself or claims more entries
// than it holds, gives AsStored. Reads nothing outside the block and allocates nothing.
int ExifOrientation(const std::uint8_t* block, std::size_t size);

// The orientation of a JPEG whose header libjpeg has read with its APP1 markers saved
// (jpeg_save_markers): that of its first APP1 block that begins "Exif\0\0", an XMP block
// (APP1 too) before it passed over.
int JpegOrientation(const jpeg_decompress_struct& cinfo);

// The picture's size as it is shown, from its stored size.
std::pair<std::int32_t, std::int32_t> UprightSize(int orientation, std::int32_t storedWidth, std::int32_t storedHeight);

// The stored picture's columns and rows to read, each list increasing as the readers need,
// so that the bitmap of columns.size() x rows.size() read there, turned by Orient, is the
// upright picture point-sampled to width x height. Turned a quarter, the board's columns are
// the stored picture's rows.
struct StoredSampling {
    std::vector<std::int32_t> columns, rows;
};
StoredSampling SampleUpright(int orientation, std::int32_t storedWidth, std::int32_t storedHeight, std::int32_t width,
                             std::int32_t height);

// The bitmap read as SampleUpright says, turned upright.
Bitmap Orient(Bitmap stored, int orientation);
