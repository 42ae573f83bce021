// tests/support/JpegSupport.h: JPEG fixtures made with libjpeg, and a plain full-size decode to
// compare the game's sampled decode with; without Qt, for the tests, the benchmark and the fuzz seeds.
#pragma once

#include "engine/Bitmap.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

struct JpegOptions {
    int hSampling = 2, vSampling = 2;   // of the first component: 2 x 2 is 4:2:0
    bool grey = false;
    bool progressive = false;
    int restartRows = 0;   // a restart marker every n MCU rows
    int quality = 90;
    bool arithmetic = false;   // arithmetic coding in place of Huffman's
};

inline std::string EncodeJpeg(const Bitmap& picture, const JpegOptions& options)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.Width);
    cinfo.image_height = JDIMENSION(picture.Height);
    cinfo.input_components = options.grey ? 1 : 3;
    cinfo.in_color_space = options.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (!options.grey) {
        cinfo.comp_info[0].h_samp_factor = options.hSampling;
        cinfo.comp_info[0].v_samp_factor = options.vSampling;
    }
    cinfo.restart_in_rows = options.restartRows;
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(picture.Width) * std::size_t(cinfo.input_components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const Colour* in = picture.Row(std::int32_t(cinfo.next_scanline));
        for (int x = 0; x < picture.Width; ++x) {
            const Colour c = in[x];
            if (options.grey) {
                row[std::size_t(x)] = JSAMPLE((((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3);
            } else {
                row[std::size_t(x) * 3] = JSAMPLE((c >> 16) & 255);
                row[std::size_t(x) * 3 + 1] = JSAMPLE((c >> 8) & 255);
                row[std::size_t(x) * 3 + 2] = JSAMPLE(c & 255);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// Every row decoded, at full size, with the accurate integer inverse DCT; no skipping.
inline Bitmap DecodeWholeJpeg(const std::string& bytes)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.out_color_space = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Bitmap out;
    out.SetSize(std::int32_t(cinfo.output_width), std::int32_t(cinfo.output_height));
    std::vector<JSAMPLE> row(std::size_t(cinfo.output_width) * std::size_t(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        const auto y = std::int32_t(cinfo.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (std::int32_t x = 0; x < out.Width; ++x) {
            const JSAMPLE* p = row.data() + std::size_t(x) * std::size_t(cinfo.output_components);
            out.Row(y)[x] = cinfo.output_components == 1 ? RGB(p[0], p[0], p[0]) : RGB(p[0], p[1], p[2]);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// A picture with detail everywhere, so that every dropped or repeated row and column shows.
inline Bitmap BusyPicture(int width, int height)
{
    Bitmap b;
    b.SetSize(width, height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            b.Row(y)[x] = RGB(std::uint8_t(x * 7 + (noise >> 28)), std::uint8_t(y * 5), std::uint8_t((x ^ y) * 3 + (noise >> 27)));
        }
    return b;
}
