// cmake/SampledJpegCheck.cpp: run at configure time against the installed libjpeg-turbo; exits 0
// only when the sampled JPEG reader (pictures/readers/JpegSampled.cpp, compiled in) gives exactly the
// pixels of a full decode for every layout it handles, sampled down and at full size.
#include "pictures/readers/JpegSampled.h"
#include "tests/support/JpegSupport.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct Layout {
    const char* name;
    int components, h, v, restartRows;
};

// A small picture with detail in its lower part and flat areas with a ramp above (blocks of a
// DC term alone and of the lowest terms), compressed in memory. Sample i of a row (of every
// channel in turn) is worked out alone; a grey picture's three channels are equal.
std::string Encode(const Layout& layout, int width, int height)
{
    Bitmap picture;
    picture.SetSize(width, height);
    std::uint32_t noise = 12345;
    const int channels = layout.components;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int value[3] = {};
            for (int channel = 0; channel < channels; ++channel) {
                const int i = x * channels + channel;
                noise = noise * 1103515245u + 12345u;
                value[channel] =
                    (y < height / 3 ? (y < 8 ? i : i / 48 * 60 + y / 16 * 30) : i * 7 + y * 5 + int(noise >> 27)) & 255;
            }
            picture.Row(y)[x] = channels == 1
                                    ? RGB(std::uint8_t(value[0]), std::uint8_t(value[0]), std::uint8_t(value[0]))
                                    : RGB(std::uint8_t(value[0]), std::uint8_t(value[1]), std::uint8_t(value[2]));
        }
    JpegOptions options;
    options.grey = layout.components == 1;
    options.hSampling = layout.h;
    options.vSampling = layout.v;
    options.restartRows = layout.restartRows;
    return EncodeJpeg(picture, options);
}

std::vector<std::int32_t> Indices(int sourceSize, int targetSize)
{
    std::vector<std::int32_t> indices;
    for (int t = 0; t < targetSize; ++t)
        indices.push_back(std::int32_t(std::int64_t(t) * sourceSize / targetSize));
    return indices;
}

// Whether the sampled reader's width x height equals the whole decode sampled by hand.
bool SampledEqualsWhole(const std::string& bytes, const Bitmap& whole, int width, int height)
{
    const std::vector<std::int32_t> columns = Indices(whole.Width, width), rows = Indices(whole.Height, height);
    Bitmap sampled;
    sampled.SetSize(width, height);
    MemoryDecompress decompress(bytes);
    if (!SampledJpegHandles(decompress.cinfo) ||
        !ReadSampledJpeg(decompress.cinfo, decompress.errors, columns, rows, sampled))
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (sampled.Pixel(x, y) != whole.Pixel(columns[std::size_t(x)], rows[std::size_t(y)]))
                return false;
    return true;
}

}   // namespace

int main()
{
    const Layout layouts[] = {{"4:2:0", 3, 2, 2, 0},
                              {"4:2:2", 3, 2, 1, 0},
                              {"4:4:4", 3, 1, 1, 0},
                              {"greyscale", 1, 1, 1, 0},
                              {"4:2:0 with restart markers", 3, 2, 2, 1}};
    // Odd sizes end mid-block; the small targets leave most blocks undecoded, and the smaller
    // reads one pixel from most of the others.
    const int width = 203, height = 157;
    try {
        for (const Layout& layout : layouts) {
            const std::string bytes = Encode(layout, width, height);
            const Bitmap whole = DecodeWholeJpeg(bytes);
            if (!SampledEqualsWhole(bytes, whole, 61, 47) || !SampledEqualsWhole(bytes, whole, 13, 11) ||
                !SampledEqualsWhole(bytes, whole, width, height)) {
                std::printf("the sampled reader differs from a full decode (%s)\n", layout.name);
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        return 2;
    }
    return 0;
}
