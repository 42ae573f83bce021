// pictures/readers/BitmapFile.cpp: a reader for Windows bitmap files (core, info, V4 and V5 headers;
// 1 to 32 bits per pixel; bottom-up and top-down; RLE4 and RLE8; bit-field masks).
#include "pictures/readers/BitmapFile.h"

#include "pictures/readers/Bits.h"
#include "pictures/readers/PictureFile.h"
#include "pictures/readers/Sampling.h"

#include <array>
#include <bit>
#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;

[[noreturn]] void NotValid() { throw PictureError("Bitmap image is not valid"); }

std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::int32_t I32(const std::uint8_t* p) { return std::int32_t(U32(p)); }

// One colour channel of a 16- or 32-bit pixel, selected by a bit mask and widened to 8 bits
// by repeating its top bits, so that the channel's maximum becomes 255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    Channel() = default;
    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        bits = BitsSet(m);
        const std::uint32_t run = m >> shift;
        if ((run & (run + 1)) != 0)
            NotValid();   // the mask's bits must be contiguous
    }

    std::uint32_t operator()(std::uint32_t pixel) const
    {
        if (bits == 0)
            return 0;
        const std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return v >> (bits - 8);
        std::uint32_t wide = 0;
        int filled = 0;
        for (; filled < 8; filled += bits)
            wide = (wide << bits) | v;
        return wide >> (filled - 8);
    }
};

struct Header {
    std::int32_t width = 0;
    std::int32_t height = 0;   // rows stored, always positive here
    bool topDown = false;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = BI_RGB;
    std::uint64_t pixelOffset = 0;
    std::uint64_t stride = 0;   // bytes per stored row, uncompressed
    std::array<Colour, 256> palette{};
    std::array<Channel, 3> channels;   // red, green, blue for 16 and 32 bits per pixel
};

Header ReadHeader(const PictureFile& file)
{
    std::uint8_t fileHeader[14];
    std::uint8_t info[124] = {};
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
    if (planes != 1 || h.width <= 0 || h.height <= 0 ||
        std::uint64_t(h.width) * std::uint64_t(h.height) > MaxPicturePixels)
        NotValid();

    std::uint64_t paletteAt = 14 + infoSize;
    switch (h.bitCount) {
    case 1:
    case 24:
        if (h.compression != BI_RGB)
            NotValid();
        break;
    case 4:
    case 8:
        // Run-length compressed rows are stored bottom-up only.
        if (h.compression == (h.bitCount == 8 ? BI_RLE8 : BI_RLE4) ? h.topDown : h.compression != BI_RGB)
            NotValid();
        break;
    case 16:
    case 32: {
        std::uint32_t masks[3];
        if (h.compression == BI_RGB) {
            const bool wide = h.bitCount == 32;
            masks[0] = wide ? 0xFF0000 : 0x7C00;
            masks[1] = wide ? 0x00FF00 : 0x03E0;
            masks[2] = wide ? 0x0000FF : 0x001F;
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
        for (std::size_t i = 0; i < 3; ++i)
            h.channels[i] = Channel(masks[i]);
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
        std::uint8_t raw[256 * 4];
        if (paletteAt + colours * entry > h.pixelOffset)
            NotValid();
        file.ReadAt(paletteAt, raw, colours * entry);
        h.palette.fill(RGB(0, 0, 0));   // indices past the stored entries read as black
        for (std::size_t i = 0; i < colours; ++i)
            h.palette[i] = RGB(raw[i * entry + 2], raw[i * entry + 1], raw[i * entry]);
    }

    h.stride = ((std::uint64_t(h.width) * h.bitCount + 31) / 32) * 4;
    const bool compressed = h.compression == BI_RLE8 || h.compression == BI_RLE4;
    if (h.pixelOffset < paletteAt || h.pixelOffset > file.Size() ||
        (!compressed && h.stride * std::uint64_t(h.height) > file.Size() - h.pixelOffset))
        NotValid();
    return h;
}

// Where the sampled picture comes from: for each target column and row, the source's.
struct Plan {
    std::vector<std::int32_t> columns;
    std::vector<std::int32_t> rows;
};

// Decodes the sampled columns of one uncompressed stored row.
void DecodeRow(const Header& h, const std::uint8_t* in, const std::vector<std::int32_t>& columns, Colour* out)
{
    const std::size_t n = columns.size();
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8: {
        const unsigned bits = h.bitCount;
        const unsigned mask = (1u << bits) - 1;
        for (std::size_t t = 0; t < n; ++t) {
            const std::uint64_t bit = std::uint64_t(columns[t]) * bits;
            out[t] = h.palette[(in[bit / 8] >> (8 - bits - bit % 8)) & mask];
        }
        break;
    }
    case 24:
        for (std::size_t t = 0; t < n; ++t) {
            const std::uint8_t* p = in + std::size_t(columns[t]) * 3;
            out[t] = RGB(p[2], p[1], p[0]);
        }
        break;
    default: {   // 16 and 32 bits, through the channel masks
        const std::size_t bytes = h.bitCount / 8;
        for (std::size_t t = 0; t < n; ++t) {
            const std::uint8_t* p = in + std::size_t(columns[t]) * bytes;
            const std::uint32_t pixel = bytes == 2 ? U16(p) : U32(p);
            out[t] = 0xFF000000u | h.channels[0](pixel) << 16 | h.channels[1](pixel) << 8 | h.channels[2](pixel);
        }
    }
    }
}

// Uncompressed pixels: each sampled row is read once, in pieces of at most a block, so the
// memory taken does not grow with the picture's width or height.
void ReadUncompressed(const PictureFile& file, const Header& h, const Plan& plan, Bitmap& out)
{
    constexpr std::uint64_t Block = 65536;
    const std::uint64_t bytesPerPixel = h.bitCount >= 8 ? h.bitCount / 8u : 1;
    std::vector<std::uint8_t> block(std::size_t(std::min<std::uint64_t>(Block, h.stride)));
    std::vector<std::int32_t> columns;   // the sampled columns within the block, relative to it
    std::int32_t loaded = -1;
    for (std::size_t t = 0; t < plan.rows.size(); ++t) {
        Colour* target = out.Row(std::int32_t(t));
        const std::int32_t y = plan.rows[t];
        if (y == loaded) {
            std::copy(out.Row(std::int32_t(t) - 1), out.Row(std::int32_t(t) - 1) + out.Width, target);
            continue;
        }
        loaded = y;
        const std::int32_t stored = h.topDown ? y : h.height - 1 - y;
        const std::uint64_t rowAt = h.pixelOffset + std::uint64_t(stored) * h.stride;
        // Walk the sampled columns, loading the block that holds each run of them.
        std::size_t first = 0;
        while (first < plan.columns.size()) {
            const std::uint64_t start = std::uint64_t(plan.columns[first]) * h.bitCount / 8;
            const std::uint64_t length = std::min<std::uint64_t>(Block, h.stride - start);
            std::size_t last = first;
            columns.clear();
            // Columns whose pixel lies wholly inside this block, as columns counted from its start.
            const std::int32_t base = std::int32_t(start * 8 / h.bitCount);
            while (last < plan.columns.size() &&
                   (std::uint64_t(plan.columns[last]) * h.bitCount / 8 + bytesPerPixel) - start <= length) {
                columns.push_back(plan.columns[last] - base);
                ++last;
            }
            file.ReadAt(rowAt + start, block.data(), std::size_t(length));
            DecodeRow(h, block.data(), columns, target + first);
            first = last;
        }
    }
}

// A forward-only reader of the compressed stream, a block at a time.
class ByteStream {
public:
    ByteStream(const PictureFile& file, std::uint64_t offset) : file_(file), offset_(offset) {}

    std::uint8_t Next()
    {
        if (at_ == size_) {
            size_ = file_.ReadSome(offset_, buffer_.data(), buffer_.size());
            offset_ += size_;
            at_ = 0;
            if (size_ == 0)
                NotValid();   // the data ended before its end-of-bitmap code
        }
        return buffer_[at_++];
    }

private:
    const PictureFile& file_;
    std::uint64_t offset_;
    std::array<std::uint8_t, 65536> buffer_{};
    std::size_t size_ = 0;
    std::size_t at_ = 0;
};

// RLE4 and RLE8: the stream is decoded from the bottom row up. Only the sampled columns of the
// current row are kept, and each finished row goes to the target rows that sample it, so
// neither a huge width nor a huge height in a small file costs memory or time. Pixels that
// the codes pass over keep index 0.
void ReadRunLength(const PictureFile& file, const Header& h, const Plan& plan, Bitmap& out)
{
    const bool four = h.compression == BI_RLE4;
    const std::vector<std::int32_t>& columns = plan.columns;
    std::vector<std::uint8_t> row(columns.size(), 0);         // indices at the sampled columns
    std::int32_t next = std::int32_t(plan.rows.size()) - 1;   // target rows fill from the bottom up
    std::int64_t stored = 0;                                  // stored row being decoded, 0 at the bottom
    std::int64_t x = 0;
    std::size_t column = 0;   // first sampled column at or after x

    auto storedRowOf = [&](std::int32_t target) { return std::int64_t(h.height) - 1 - plan.rows[std::size_t(target)]; };
    // Ends the current row and the count - 1 empty rows after it.
    auto endRows = [&](std::int64_t count) {
        for (; next >= 0 && storedRowOf(next) == stored; --next)
            for (std::size_t t = 0; t < columns.size(); ++t)
                out.Row(next)[t] = h.palette[row[t]];
        for (; next >= 0 && storedRowOf(next) < stored + count; --next)
            std::fill(out.Row(next), out.Row(next) + out.Width, h.palette[0]);
        std::fill(row.begin(), row.end(), 0);
        stored += count;
    };
    auto moveTo = [&](std::int64_t to) {
        x = to;
        while (column < columns.size() && columns[column] < x)
            ++column;
    };
    // count pixels from x on; in RLE4 the two nibbles of value alternate.
    auto run = [&](int count, std::uint8_t value) {
        const std::int64_t end = x + count;
        for (; column < columns.size() && columns[column] < end; ++column) {
            const std::int64_t i = columns[column] - x;
            row[column] = four ? (i % 2 == 0 ? value >> 4 : value & 15) : value;
        }
        moveTo(end);
    };

    ByteStream in(file, h.pixelOffset);
    while (next >= 0) {
        const std::uint8_t count = in.Next();
        const std::uint8_t value = in.Next();
        if (count > 0) {
            run(count, value);
        } else if (value == 0) {   // end of line
            endRows(1);
            column = 0;
            moveTo(0);
        } else if (value == 1) {   // end of bitmap
            endRows(std::int64_t(h.height) - stored);
        } else if (value == 2) {   // move right and up
            const std::uint8_t dx = in.Next();
            const std::uint8_t dy = in.Next();
            const std::int64_t to = x + dx;
            if (dy > 0) {
                endRows(dy);
                column = 0;
            }
            moveTo(to);
        } else {   // value literal indices, padded to a whole number of 16-bit words
            const int bytes = four ? (value + 1) / 2 : value;
            for (int i = 0; i < bytes; ++i) {
                const std::uint8_t b = in.Next();
                if (four) {
                    run(1, std::uint8_t(b & 0xF0));
                    if (2 * i + 1 < value)
                        run(1, std::uint8_t(b << 4));
                } else {
                    run(1, b);
                }
            }
            if (bytes % 2 == 1)
                in.Next();
        }
    }
}

// Reads the pixels that the plan names; makePlan sees the header before anything is made.
template <class MakePlan>
Bitmap Read(const std::string& path, MakePlan makePlan)
{
    const PictureFile file(path);
    const Header h = ReadHeader(file);
    const Plan plan = makePlan(h);
    Bitmap out;
    out.SetSize(std::int32_t(plan.columns.size()), std::int32_t(plan.rows.size()));
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4)
        ReadRunLength(file, h, plan, out);
    else
        ReadUncompressed(file, h, plan, out);
    return out;
}

}   // namespace

Bitmap LoadBitmapFile(const std::string& path)
{
    return Read(path, [](const Header& h) {
        return Plan{SourceIndices(h.width, h.width), SourceIndices(h.height, h.height)};
    });
}

Bitmap LoadBitmapFile(const std::string& path, std::int32_t width, std::int32_t height)
{
    return Read(path, [=](const Header& h) {
        return Plan{SourceIndices(h.width, width), SourceIndices(h.height, height)};
    });
}

Bitmap LoadBitmapFileClipped(const std::string& path, std::int32_t maxWidth, std::int32_t maxHeight)
{
    return Read(path, [=](const Header& h) {
        const std::int32_t width = std::min(h.width, maxWidth);
        const std::int32_t height = std::min(h.height, maxHeight);
        return Plan{SourceIndices(width, width), SourceIndices(height, height)};
    });
}
