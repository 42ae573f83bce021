// tests/support/JpegSupport.h: JPEG fixtures made with libjpeg, and a plain full-size decode to
// compare the game's sampled decode with; without Qt, for the tests, the benchmark, the fuzz seeds
// and the sampled reader's configure-time check, which includes this file with the raster and
// libjpeg's error manager alone.
#pragma once

#include "pictures/readers/Bitmap.h"
#include "pictures/readers/JpegErrors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

struct JpegOptions {
    int hSampling = 2, vSampling = 2;   // of the first component: 2 x 2 is 4:2:0
    int cbV = 1, crV = 1;               // of the second and third, which are 1 across: other than 1 only in rare files
    bool grey = false;
    bool progressive = false;
    int restartRows = 0;   // a restart marker every n MCU rows
    int quality = 90;
    bool arithmetic = false;   // arithmetic coding in place of Huffman's
    // Every block's coefficients replaced by random ones, of every kind a decoder's shortcuts
    // tell apart (see ChosenBlock); the picture then only gives the size and the tables.
    bool chosenBlocks = false;
};

// Coefficients for one block, in natural order, drawn from `noise`: in turn a DC term alone,
// a few low-frequency terms, terms scattered anywhere, and every term set, some of them large
// enough to overshoot 0..255 so that the range limit clamps. Dequantised terms stay within
// what an encoder makes from 8-bit samples, where libjpeg's C and SIMD transforms agree.
inline void ChosenBlock(JCOEF* block, const UINT16* quantisation, std::uint32_t& noise)
{
    const auto next = [&noise](int n) {
        noise = noise * 1103515245u + 12345u;
        return int((noise >> 8) % std::uint32_t(n));
    };
    // A term of at most `size` once dequantised.
    const auto term = [&](int i, int size) {
        const int q = quantisation[i];
        block[i] = JCOEF((next(2 * size + 1) - size) / q);
    };
    for (int i = 0; i < DCTSIZE2; ++i)
        block[i] = 0;
    term(0, 1016);
    switch (next(4)) {
    case 0:
        break;
    case 1:
        for (int n = next(4) + 1; n > 0; --n) {
            const int u = next(3), v = next(3);
            term(u * 8 + v, 600);
        }
        break;
    case 2:
        for (int i = 1; i < DCTSIZE2; ++i)
            if (next(3) == 0)
                term(i, 90);
        break;
    default:
        for (int i = 1; i < DCTSIZE2; ++i)
            term(i, 40);
    }
}

// libjpeg compressing into memory, with its standard error handler (which ends the program on
// an error); Bytes() is the file once compression is finished.
struct MemoryCompress {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    MemoryCompress()
    {
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_compress(&cinfo);
        jpeg_mem_dest(&cinfo, &buffer, &size);
    }
    ~MemoryCompress()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
    MemoryCompress(const MemoryCompress&) = delete;
    MemoryCompress& operator=(const MemoryCompress&) = delete;

    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(buffer), size); }
};

// libjpeg decompressing from memory through the readers' error manager, its header read and its
// output set as the game's readers set it: the accurate integer inverse DCT at full size, grey or
// RGB. Each step goes through Run, which throws with libjpeg's message when libjpeg gives up;
// a warning, such as a file cut short, is passed over as the readers pass it over.
struct MemoryDecompress {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};

    explicit MemoryDecompress(const std::string& bytes)
    {
        errors.Use(cinfo);
        Run([&] {
            jpeg_create_decompress(&cinfo);
            jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned long>(bytes.size()));
            jpeg_read_header(&cinfo, TRUE);
        });
        cinfo.dct_method = JDCT_ISLOW;
        cinfo.out_color_space = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    }
    ~MemoryDecompress() { jpeg_destroy_decompress(&cinfo); }   // harmless when already destroyed
    MemoryDecompress(const MemoryDecompress&) = delete;
    MemoryDecompress& operator=(const MemoryDecompress&) = delete;

    template <class Work>
    void Run(Work&& work)
    {
        if (JpegStep<false>(errors, [&] {
                work();
                return true;
            }))
            return;
        char message[JMSG_LENGTH_MAX];
        (*errors.pub.format_message)(reinterpret_cast<j_common_ptr>(&cinfo), message);
        jpeg_destroy_decompress(&cinfo);   // a constructor that throws runs no destructor
        throw std::runtime_error(std::string("libjpeg: ") + message);
    }
};

// The same JPEG with chosen coefficients, transcoded with the same tables and options.
inline std::string WithChosenBlocks(const std::string& bytes, const JpegOptions& options)
{
    MemoryDecompress in(bytes);
    jvirt_barray_ptr* arrays = nullptr;
    in.Run([&] { arrays = jpeg_read_coefficients(&in.cinfo); });
    std::uint32_t noise = 4711;
    for (int ci = 0; ci < in.cinfo.num_components; ++ci) {
        const jpeg_component_info& comp = in.cinfo.comp_info[ci];
        for (JDIMENSION row = 0; row < comp.height_in_blocks; ++row) {
            JBLOCKARRAY blocks = nullptr;
            in.Run([&] {
                blocks = in.cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&in.cinfo), arrays[ci], row, 1,
                                                          TRUE);
            });
            for (JDIMENSION column = 0; column < comp.width_in_blocks; ++column)
                ChosenBlock(blocks[0][column], comp.quant_table->quantval, noise);
        }
    }
    MemoryCompress out;
    jpeg_copy_critical_parameters(&in.cinfo, &out.cinfo);
    out.cinfo.restart_in_rows = options.restartRows;
    if (options.progressive)
        jpeg_simple_progression(&out.cinfo);
    jpeg_write_coefficients(&out.cinfo, arrays);
    jpeg_finish_compress(&out.cinfo);
    std::string result = out.Bytes();
    in.Run([&] { jpeg_finish_decompress(&in.cinfo); });
    return result;
}

inline std::string EncodeJpeg(const Bitmap& picture, const JpegOptions& options)
{
    MemoryCompress compress;
    jpeg_compress_struct& cinfo = compress.cinfo;
    cinfo.image_width = JDIMENSION(picture.Width);
    cinfo.image_height = JDIMENSION(picture.Height);
    cinfo.input_components = options.grey ? 1 : 3;
    cinfo.in_color_space = options.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (!options.grey) {
        cinfo.comp_info[0].h_samp_factor = options.hSampling;
        cinfo.comp_info[0].v_samp_factor = options.vSampling;
        cinfo.comp_info[1].v_samp_factor = options.cbV;
        cinfo.comp_info[2].v_samp_factor = options.crV;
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
    const std::string out = compress.Bytes();
    return options.chosenBlocks ? WithChosenBlocks(out, options) : out;
}

// Every row decoded, at full size, with the accurate integer inverse DCT; no skipping. Throws
// when libjpeg gives up on the data.
inline Bitmap DecodeWholeJpeg(const std::string& bytes)
{
    MemoryDecompress decompress(bytes);
    jpeg_decompress_struct& cinfo = decompress.cinfo;
    decompress.Run([&] { jpeg_start_decompress(&cinfo); });
    Bitmap out;
    out.SetSize(std::int32_t(cinfo.output_width), std::int32_t(cinfo.output_height));
    std::vector<JSAMPLE> row(std::size_t(cinfo.output_width) * std::size_t(cinfo.output_components));
    JSAMPLE* samples = row.data();
    while (cinfo.output_scanline < cinfo.output_height) {
        const auto y = std::int32_t(cinfo.output_scanline);
        decompress.Run([&] {
            JSAMPROW rows[1] = {samples};
            jpeg_read_scanlines(&cinfo, rows, 1);
        });
        for (std::int32_t x = 0; x < out.Width; ++x) {
            const JSAMPLE* p = samples + std::size_t(x) * std::size_t(cinfo.output_components);
            out.Row(y)[x] = cinfo.output_components == 1 ? RGB(p[0], p[0], p[0]) : RGB(p[0], p[1], p[2]);
        }
    }
    decompress.Run([&] { jpeg_finish_decompress(&cinfo); });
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
            b.Row(y)[x] = RGB(std::uint8_t(x * 7 + (noise >> 28)), std::uint8_t(y * 5),
                              std::uint8_t((x ^ y) * 3 + (noise >> 27)));
        }
    return b;
}

// Flat artwork: areas of one colour with sharp edges, a smooth ramp, shading, and thin lines,
// so that most blocks hold a DC term alone or a few terms, and the edges every kind between.
inline Bitmap ArtworkPicture(int width, int height)
{
    Bitmap b;
    b.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int cell = (x / 37) * 5 + (y / 29) * 3;
            Colour c = RGB(std::uint8_t(40 + cell * 53 % 180), std::uint8_t(200 - cell * 31 % 150),
                           std::uint8_t(cell * 97 % 256));
            if (y % 61 < 9)
                c = RGB(std::uint8_t(x * 255 / std::max(width - 1, 1)), 128,
                        std::uint8_t(255 - x * 255 / std::max(width - 1, 1)));
            // Grey shading across or down each block: the lowest frequency alone.
            const int band = (y / 8) % 9;
            if (band == 1 || band == 5) {
                const int i = band == 1 ? x % 8 : y % 8;
                const auto v = std::uint8_t(128 + std::lround(48 * std::cos((2 * i + 1) * 3.14159265358979 / 16)));
                c = RGB(v, v, v);
            }
            if (x % 83 == 0 || (x + 2 * y) % 151 == 0)
                c = RGB(10, 10, 10);
            b.Row(y)[x] = c;
        }
    return b;
}

// Header blocks of a JPEG: the Exif block a camera writes, the XMP block an editor adds, JFIF.

// One marker segment: FF, the marker, the length (its own two bytes and the payload), the payload.
inline std::string Segment(int marker, const std::string& payload)
{
    const std::size_t length = payload.size() + 2;
    return std::string{char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)} + payload;
}

inline std::string JfifSegment() { return Segment(JPEG_APP0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)); }

// XMP, which may give an orientation of its own; only Exif's counts.
inline std::string XmpSegment(int orientation)
{
    return Segment(JPEG_APP0 + 1,
                   std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/"
                       "22-rdf-syntax-ns#\"><rdf:Description xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
                       "tiff:Orientation=\"" +
                       std::to_string(orientation) + "\"/></rdf:RDF></x:xmpmeta>");
}

// One entry of a TIFF directory: a SHORT's value stands in the first two bytes of the value
// field, any other type's value fills it.
struct TiffEntry {
    std::uint16_t tag = 0, type = 3;
    std::uint32_t count = 1, value = 0;
};

inline constexpr std::uint16_t OrientationTiffTag = 0x0112;

// The payload of an Exif APP1 block, "Exif\0\0" and a TIFF structure in either byte order:
// IFD0 (the picture's) right after the header, then IFD1 (the thumbnail's) when it has entries.
inline std::string ExifPayload(bool bigEndian, const std::vector<TiffEntry>& ifd0,
                               const std::vector<TiffEntry>& ifd1 = {})
{
    std::string tiff;
    const auto put = [&tiff, bigEndian](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            tiff += char(value >> (8 * (bigEndian ? bytes - 1 - i : i)));
    };
    const auto directory = [&](const std::vector<TiffEntry>& entries, std::uint32_t next) {
        put(std::uint32_t(entries.size()), 2);
        for (const TiffEntry& e : entries) {
            put(e.tag, 2);
            put(e.type, 2);
            put(e.count, 4);
            if (e.type == 3) {
                put(e.value, 2);
                put(0, 2);
            } else {
                put(e.value, 4);
            }
        }
        put(next, 4);
    };
    tiff += bigEndian ? "MM" : "II";
    put(42, 2);
    put(8, 4);
    const auto ifd1Offset = std::uint32_t(8 + 2 + 12 * ifd0.size() + 4);
    directory(ifd0, ifd1.empty() ? 0 : ifd1Offset);
    if (!ifd1.empty())
        directory(ifd1, 0);
    return std::string("Exif\0\0", 6) + tiff;
}

// A camera's IFD0: the make, the orientation among other tags, the chroma position.
inline std::vector<TiffEntry> CameraIfd0(int orientation)
{
    return {{0x010F, 2, 4, 0x00786950}, {OrientationTiffTag, 3, 1, std::uint32_t(orientation)}, {0x0213, 3, 1, 1}};
}

inline std::string ExifSegment(int orientation, bool bigEndian = false)
{
    return Segment(JPEG_APP0 + 1, ExifPayload(bigEndian, CameraIfd0(orientation)));
}

// The JPEG with the encoder's own header blocks (its JFIF block) replaced by these segments,
// right after the start of the image.
inline std::string WithHeaderSegments(const std::string& jpeg, const std::string& segments)
{
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && std::uint8_t(jpeg[at]) == 0xFF && std::uint8_t(jpeg[at + 1]) >= JPEG_APP0 &&
           std::uint8_t(jpeg[at + 1]) <= JPEG_APP0 + 15)
        at += 2 + (std::size_t(std::uint8_t(jpeg[at + 2])) << 8 | std::uint8_t(jpeg[at + 3]));
    return jpeg.substr(0, 2) + segments + jpeg.substr(at);
}

// Where pixel (x, y) of the upright picture stands in a picture stored w x h with this Exif
// orientation, from what each orientation means: where the stored picture's top row and left
// column end up once it is turned upright.
inline std::pair<std::int32_t, std::int32_t> StoredPosition(int orientation, std::int32_t w, std::int32_t h,
                                                            std::int32_t x, std::int32_t y)
{
    switch (orientation) {
    case 2:
        return {w - 1 - x, y};   // the top row, right to left
    case 3:
        return {w - 1 - x, h - 1 - y};   // upside down
    case 4:
        return {x, h - 1 - y};   // the top row at the bottom
    case 5:
        return {y, x};   // the top row down the left side
    case 6:
        return {y, h - 1 - x};   // the top row down the right side
    case 7:
        return {w - 1 - y, h - 1 - x};   // the top row up the right side
    case 8:
        return {w - 1 - y, x};   // the top row up the left side
    default:
        return {x, y};
    }
}

// The picture as it is shown, worked out pixel by pixel.
inline Bitmap TurnedUpright(const Bitmap& stored, int orientation)
{
    const int w = stored.Width, h = stored.Height;
    const bool quarter = orientation >= 5 && orientation <= 8;
    Bitmap out;
    out.SetSize(quarter ? h : w, quarter ? w : h);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            const auto [sx, sy] = StoredPosition(orientation, w, h, x, y);
            out.Row(y)[x] = stored.Pixel(sx, sy);
        }
    return out;
}
