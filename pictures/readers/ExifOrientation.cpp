// pictures/readers/ExifOrientation.cpp: which way up a photo stands, from its Exif block, and sampling it that way up.
#include "pictures/readers/ExifOrientation.h"

#include "pictures/readers/Sampling.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

constexpr char ExifSignature[] = "Exif\0";   // with its terminating zero, the six bytes "Exif\0\0"
constexpr std::size_t ExifSignatureSize = sizeof ExifSignature;
constexpr std::uint16_t OrientationTag = 0x0112;
constexpr std::uint16_t TiffShort = 3;
constexpr std::size_t IfdEntrySize = 12;

bool IsExifBlock(const std::uint8_t* block, std::size_t size)
{
    return size >= ExifSignatureSize && std::memcmp(block, ExifSignature, ExifSignatureSize) == 0;
}

// The TIFF structure in the file's own byte order; every read is checked against its size.
class Tiff {
public:
    Tiff(const std::uint8_t* data, std::size_t size, bool bigEndian) : data_(data), size_(size), bigEndian_(bigEndian)
    {
    }

    bool Holds(std::size_t offset, std::size_t bytes) const { return offset <= size_ && size_ - offset >= bytes; }
    std::uint16_t Short(std::size_t offset) const
    {
        const std::uint8_t* p = data_ + offset;
        return std::uint16_t(bigEndian_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
    }
    std::uint32_t Long(std::size_t offset) const
    {
        const std::uint32_t first = Short(offset), second = Short(offset + 2);
        return bigEndian_ ? first << 16 | second : second << 16 | first;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool bigEndian_;
};

// Stored positions along one axis for target positions 0 to n - 1 of the upright picture:
// point-sampled, then counted from the far end where the turn reverses that axis. Listed in
// the order the stored picture is read, so the list increases either way.
std::vector<std::int32_t> StoredIndices(std::int32_t storedSize, std::int32_t targetSize, bool reversed)
{
    std::vector<std::int32_t> indices = SourceIndices(storedSize, targetSize);
    if (reversed) {
        std::reverse(indices.begin(), indices.end());
        for (std::int32_t& i : indices)
            i = storedSize - 1 - i;
    }
    return indices;
}

bool Transposed(int orientation) { return orientation >= 5 && orientation <= 8; }
// Whether the stored columns, or rows, run against the upright picture's axis they become.
bool ColumnsReversed(int orientation)
{
    return orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
}
bool RowsReversed(int orientation)
{
    return orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
}

}   // namespace

int ExifOrientation(const std::uint8_t* block, std::size_t size)
{
    if (!IsExifBlock(block, size))
        return AsStored;
    const std::uint8_t* header = block + ExifSignatureSize;
    const std::size_t length = size - ExifSignatureSize;
    if (length < 8)
        return AsStored;
    bool bigEndian = false;
    if (header[0] == 'M' && header[1] == 'M')
        bigEndian = true;
    else if (header[0] != 'I' || header[1] != 'I')
        return AsStored;
    const Tiff tiff(header, length, bigEndian);
    if (tiff.Short(2) != 42)
        return AsStored;
    // IFD0, the main picture's; IFD1, the thumbnail's, is never looked at.
    const std::uint32_t ifd = tiff.Long(4);
    if (!tiff.Holds(ifd, 2))
        return AsStored;
    const std::size_t entries = tiff.Short(ifd);
    if ((length - ifd - 2) / IfdEntrySize < entries)
        return AsStored;   // claims more entries than the block holds
    for (std::size_t e = 0; e < entries; ++e) {
        const std::size_t entry = ifd + 2 + e * IfdEntrySize;
        if (tiff.Short(entry) != OrientationTag)
            continue;
        if (tiff.Short(entry + 2) != TiffShort || tiff.Long(entry + 4) != 1)
            return AsStored;
        // One SHORT stands in the first two bytes of the value field, in the file's byte order.
        const int orientation = tiff.Short(entry + 8);
        return orientation >= 1 && orientation <= 8 ? orientation : AsStored;
    }
    return AsStored;
}

int JpegOrientation(const jpeg_decompress_struct& cinfo)
{
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 && IsExifBlock(marker->data, marker->data_length))
            return ExifOrientation(marker->data, marker->data_length);
    return AsStored;
}

std::pair<std::int32_t, std::int32_t> UprightSize(int orientation, std::int32_t storedWidth, std::int32_t storedHeight)
{
    if (Transposed(orientation))
        return {storedHeight, storedWidth};
    return {storedWidth, storedHeight};
}

StoredSampling SampleUpright(int orientation, std::int32_t storedWidth, std::int32_t storedHeight, std::int32_t width,
                             std::int32_t height)
{
    // Turned a quarter, the target's rows run along the stored columns, and its columns along the stored rows.
    const bool transposed = Transposed(orientation);
    return {StoredIndices(storedWidth, transposed ? height : width, ColumnsReversed(orientation)),
            StoredIndices(storedHeight, transposed ? width : height, RowsReversed(orientation))};
}

Bitmap Orient(Bitmap stored, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return stored;
    const bool transposed = Transposed(orientation);
    const bool columnsReversed = ColumnsReversed(orientation), rowsReversed = RowsReversed(orientation);
    const std::int32_t sw = stored.Width, sh = stored.Height;
    Bitmap out;
    out.SetSize(transposed ? sh : sw, transposed ? sw : sh);
    for (std::int32_t y = 0; y < out.Height; ++y) {
        Colour* to = out.Row(y);
        for (std::int32_t x = 0; x < out.Width; ++x) {
            // The stored bitmap's column and row that upright pixel (x, y) comes from.
            const std::int32_t along = transposed ? y : x, down = transposed ? x : y;
            to[x] = stored.Pixel(columnsReversed ? sw - 1 - along : along, rowsReversed ? sh - 1 - down : down);
        }
    }
    return out;
}
