// cmake/SampledJpegCheck.cpp: run at configure time against the installed libjpeg-turbo; exits 0
// only when the sampled JPEG reader (pictures/readers/JpegSampled.cpp, compiled in) gives exactly the
// pixels of a full decode for every layout it handles, sampled down and at full size.
#include "pictures/readers/JpegSampled.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf step;
};

void Jump(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->step, 1);
}

struct Layout {
    const char* name;
    int components, h, v, restartRows;
};

// A small picture with detail in its lower part and flat areas with a ramp above (blocks of a
// DC term alone and of the lowest terms), compressed in memory.
std::vector<unsigned char> Encode(const Layout& layout, int width, int height)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = layout.components;
    cinfo.in_color_space = layout.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.comp_info[0].h_samp_factor = layout.h;
    cinfo.comp_info[0].v_samp_factor = layout.v;
    cinfo.restart_in_rows = layout.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width) * std::size_t(layout.components));
    std::uint32_t noise = 12345;
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (std::size_t i = 0; i < row.size(); ++i) {
            noise = noise * 1103515245u + 12345u;
            row[i] = JSAMPLE(y < height / 3 ? (y < 8 ? int(i) : int(i) / 48 * 60 + y / 16 * 30) & 255 : (int(i) * 7 + y * 5 + int(noise >> 27)) & 255);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<unsigned char> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// Reads the header as the game's reader does: accurate integer IDCT, full size.
bool Open(jpeg_decompress_struct& cinfo, Errors& errors, const std::vector<unsigned char>& bytes)
{
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = Jump;
    if (setjmp(errors.step))
        return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.out_color_space = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    return true;
}

// Each step returns false when libjpeg gave up; only plain C data lives across a step.
bool Start(jpeg_decompress_struct& cinfo, Errors& errors)
{
    if (setjmp(errors.step))
        return false;
    jpeg_start_decompress(&cinfo);
    return true;
}

bool ReadRow(jpeg_decompress_struct& cinfo, Errors& errors, JSAMPLE* row)
{
    if (setjmp(errors.step))
        return false;
    JSAMPROW rows[1] = {row};
    return jpeg_read_scanlines(&cinfo, rows, 1) == 1;
}

// Every row through the public interface.
bool DecodeWhole(const std::vector<unsigned char>& bytes, Bitmap& out)
{
    jpeg_decompress_struct cinfo{};
    Errors errors{};
    bool done = Open(cinfo, errors, bytes) && Start(cinfo, errors);
    if (done) {
        out.SetSize(std::int32_t(cinfo.output_width), std::int32_t(cinfo.output_height));
        std::vector<JSAMPLE> row(std::size_t(cinfo.output_width) * std::size_t(cinfo.output_components));
        for (std::int32_t y = 0; done && y < out.Height; ++y) {
            done = ReadRow(cinfo, errors, row.data());
            for (std::int32_t x = 0; x < out.Width; ++x) {
                const JSAMPLE* p = row.data() + std::size_t(x) * std::size_t(cinfo.output_components);
                out.Row(y)[x] = cinfo.output_components == 1 ? RGB(p[0], p[0], p[0]) : RGB(p[0], p[1], p[2]);
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return done;
}

std::vector<std::int32_t> Indices(int sourceSize, int targetSize)
{
    std::vector<std::int32_t> indices;
    for (int t = 0; t < targetSize; ++t)
        indices.push_back(std::int32_t(std::int64_t(t) * sourceSize / targetSize));
    return indices;
}

// Whether the sampled reader's width x height equals the whole decode sampled by hand.
bool SampledEqualsWhole(const std::vector<unsigned char>& bytes, const Bitmap& whole, int width, int height)
{
    const std::vector<std::int32_t> columns = Indices(whole.Width, width), rows = Indices(whole.Height, height);
    Bitmap sampled;
    sampled.SetSize(width, height);
    jpeg_decompress_struct cinfo{};
    Errors errors{};
    const bool read = Open(cinfo, errors, bytes) && SampledJpegHandles(cinfo) && ReadSampledJpeg(cinfo, errors.step, columns, rows, sampled);
    jpeg_destroy_decompress(&cinfo);
    if (!read)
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
    const Layout layouts[] = {{"4:2:0", 3, 2, 2, 0}, {"4:2:2", 3, 2, 1, 0}, {"4:4:4", 3, 1, 1, 0}, {"greyscale", 1, 1, 1, 0}, {"4:2:0 with restart markers", 3, 2, 2, 1}};
    // Odd sizes end mid-block; the small targets leave most blocks undecoded, and the smaller
    // reads one pixel from most of the others.
    const int width = 203, height = 157;
    for (const Layout& layout : layouts) {
        const std::vector<unsigned char> bytes = Encode(layout, width, height);
        Bitmap whole;
        if (!DecodeWhole(bytes, whole))
            return 2;
        if (!SampledEqualsWhole(bytes, whole, 61, 47) || !SampledEqualsWhole(bytes, whole, 13, 11) || !SampledEqualsWhole(bytes, whole, width, height)) {
            std::printf("the sampled reader differs from a full decode (%s)\n", layout.name);
            return 1;
        }
    }
    return 0;
}
