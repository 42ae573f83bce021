// pictures/BitmapFile.cpp: a reader for uncompressed Windows bitmap files.
#include "pictures/BitmapFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;

// Pictures beyond this many pixels are refused before anything is allocated for them.
constexpr std::uint64_t MaxPixels = 250'000'000;

[[noreturn]] void NotValid()
{
    throw PictureError("Bitmap image is not valid");
}

std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24; }
std::int32_t I32(const std::uint8_t* p) { return std::int32_t(U32(p)); }

// An open file descriptor, closed when it goes out of scope.
class File {
public:
    explicit File(const std::string& path)
    {
        // O_NONBLOCK so that a named pipe under a picture's name cannot block the open;
        // anything but a regular file is refused right after.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
            throw PictureError("Cannot open file " + path);
        size_ = std::uint64_t(st.st_size);
    }
    ~File() { ::close(fd_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::uint64_t Size() const { return size_; }

    // Reads exactly length bytes at offset; a short file is not a valid bitmap.
    void ReadAt(std::uint64_t offset, void* into, std::size_t length) const
    {
        auto* out = static_cast<std::uint8_t*>(into);
        while (length > 0) {
            const ssize_t got = ::pread(fd_, out, length, off_t(offset));
            if (got <= 0)
                NotValid();
            out += got;
            offset += std::uint64_t(got);
            length -= std::size_t(got);
        }
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// One colour channel of a 16- or 32-bit pixel, selected by a bit mask and widened to 8 bits
// by repeating its top bits, so that the channel's maximum becomes 255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
        const std::uint32_t run = m >> shift;
        if ((run & (run + 1)) != 0)
            NotValid();   // the mask's bits must be contiguous
    }

    std::uint32_t operator()(std::uint32_t pixel) const
    {
        if (bits == 0)
            return 0;
        std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return v >> (bits - 8);
        std::uint32_t wide = 0;
        for (int filled = 0; filled < 8; filled += bits)
            wide = (wide << bits) | v;
        return wide >> (((8 + bits - 1) / bits) * bits - 8);
    }
};

struct Header {
    std::int32_t width = 0;
    std::int32_t height = 0;          // rows stored, always positive here
    bool topDown = false;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = BI_RGB;
    std::uint64_t pixelOffset = 0;
    std::uint64_t stride = 0;
    std::vector<Colour> palette;
    std::array<Channel, 3> channels;  // red, green, blue for 16 and 32 bits per pixel
};

Header ReadHeader(const File& file)
{
    std::uint8_t fileHeader[14];
    std::uint8_t info[124] = {};
    if (file.Size() < sizeof fileHeader + 12)
        NotValid();
    file.ReadAt(0, fileHeader, sizeof fileHeader);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        NotValid();
    file.ReadAt(14, info, 4);
    const std::uint32_t infoSize = U32(info);
    if (infoSize != 12 && (infoSize < 40 || infoSize > sizeof info))
        NotValid();
    file.ReadAt(14, info, infoSize);

    Header h;
    h.pixelOffset = U32(fileHeader + 10);
    std::uint16_t planes;
    std::uint32_t colours = 0;
    if (infoSize == 12) {   // the OS/2 core header: 16-bit sizes, three-byte palette entries
        h.width = U16(info + 4);
        h.height = U16(info + 6);
        planes = U16(info + 8);
        h.bitCount = U16(info + 10);
    } else {
        h.width = I32(info + 4);
        const std::int32_t height = I32(info + 8);
        h.topDown = height < 0;
        h.height = height == INT32_MIN ? 0 : (h.topDown ? -height : height);
        planes = U16(info + 12);
        h.bitCount = U16(info + 14);
        h.compression = U32(info + 16);
        colours = U32(info + 32);
    }
    if (planes != 1 || h.width <= 0 || h.height <= 0 || std::uint64_t(h.width) * std::uint64_t(h.height) > MaxPixels)
        NotValid();

    std::uint64_t paletteAt = 14 + infoSize;
    switch (h.bitCount) {
    case 1: case 4: case 8:
        if (h.compression != BI_RGB)
            NotValid();
        break;
    case 24:
        if (h.compression != BI_RGB)
            NotValid();
        break;
    case 16: case 32: {
        std::uint32_t masks[3];
        if (h.compression == BI_RGB) {
            if (h.bitCount == 16) {
                masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
            } else {
                masks[0] = 0xFF0000; masks[1] = 0x00FF00; masks[2] = 0x0000FF;
            }
        } else if (h.compression == BI_BITFIELDS) {
            std::uint8_t raw[12];
            if (infoSize >= 52) {
                std::memcpy(raw, info + 40, sizeof raw);
            } else {   // a plain info header keeps its three masks right after it
                file.ReadAt(paletteAt, raw, sizeof raw);
                paletteAt += sizeof raw;
            }
            for (int i = 0; i < 3; ++i)
                masks[i] = U32(raw + 4 * i);
        } else {
            NotValid();
        }
        for (int i = 0; i < 3; ++i)
            h.channels[std::size_t(i)] = Channel(masks[i]);
        break;
    }
    default:
        NotValid();
    }

    if (h.bitCount <= 8) {
        const std::uint32_t most = 1u << h.bitCount;
        if (colours == 0 || colours > most)
            colours = most;
        const std::size_t entry = infoSize == 12 ? 3 : 4;
        std::vector<std::uint8_t> raw(colours * entry);
        if (paletteAt + raw.size() > h.pixelOffset)
            NotValid();
        file.ReadAt(paletteAt, raw.data(), raw.size());
        h.palette.resize(most, RGB(0, 0, 0));   // indices past the stored entries read as black
        for (std::size_t i = 0; i < colours; ++i)
            h.palette[i] = RGB(raw[i * entry + 2], raw[i * entry + 1], raw[i * entry]);
    }

    h.stride = ((std::uint64_t(h.width) * h.bitCount + 31) / 32) * 4;
    if (h.pixelOffset < paletteAt || h.pixelOffset + h.stride * std::uint64_t(h.height) > file.Size())
        NotValid();
    return h;
}

void DecodeRow(const Header& h, const std::uint8_t* in, Colour* out)
{
    switch (h.bitCount) {
    case 1: case 4: case 8: {
        const int bits = h.bitCount;
        const std::uint32_t mask = (1u << bits) - 1;
        for (std::int32_t x = 0; x < h.width; ++x) {
            const std::uint64_t bit = std::uint64_t(x) * std::uint64_t(bits);
            const std::uint32_t index = (in[bit / 8] >> (8 - bits - bit % 8)) & mask;
            out[x] = h.palette[index];
        }
        break;
    }
    case 24:
        for (std::int32_t x = 0; x < h.width; ++x, in += 3)
            out[x] = RGB(in[2], in[1], in[0]);
        break;
    default: {   // 16 and 32 bits, through the channel masks
        const std::size_t bytes = h.bitCount / 8;
        for (std::int32_t x = 0; x < h.width; ++x, in += bytes) {
            const std::uint32_t pixel = bytes == 2 ? U16(in) : U32(in);
            out[x] = 0xFF000000u | h.channels[0](pixel) << 16 | h.channels[1](pixel) << 8 | h.channels[2](pixel);
        }
    }
    }
}

} // namespace

Bitmap LoadBitmapFile(const std::string& path)
{
    const File file(path);
    const Header h = ReadHeader(file);
    Bitmap bitmap;
    bitmap.SetSize(h.width, h.height);
    std::vector<std::uint8_t> row(h.stride);
    for (std::int32_t stored = 0; stored < h.height; ++stored) {
        file.ReadAt(h.pixelOffset + std::uint64_t(stored) * h.stride, row.data(), row.size());
        const std::int32_t y = h.topDown ? stored : h.height - 1 - stored;
        DecodeRow(h, row.data(), bitmap.Row(y));
    }
    return bitmap;
}
