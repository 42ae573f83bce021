// bench/JpegBench.h: what the picture benchmarks share: libjpeg set up as the game's reader sets
// it up, for the floor and the full decode, and the timing and the figures around them.
#pragma once

#include "pictures/readers/ExifOrientation.h"
#include "pictures/readers/JpegErrors.h"
#include "pictures/readers/JpegFile.h"
#include "pictures/readers/JpegSource.h"
#include "pictures/readers/PictureFile.h"
#include "tests/support/JpegSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

[[noreturn]] inline void Fail(const std::string& message) { throw std::runtime_error(message); }

// Decoding outside the game, set up exactly as the game's reader sets libjpeg up.

// Where libjpeg reads the file from: the game's source (pictures/readers/JpegSource.h), a 64 KiB buffer
// that keeps libjpeg-turbo's fast Huffman decoder on, or, for comparison, libjpeg's own stdio
// source with its 4 kB buffer, which the game read through before.
enum class JpegInput { Fast, Stdio };

inline const char* NameOf(JpegInput input) { return input == JpegInput::Fast ? "64 KiB source" : "stdio source"; }

// libjpeg's fatal errors jump back out of the step that called it (JpegStep), which then
// throws; only plain data lives across those steps.
class Decompressor {
public:
    explicit Decompressor(const std::string& path, JpegInput input = JpegInput::Fast) : file_(path), source_(file_)
    {
        std::FILE* stream = input == JpegInput::Stdio ? file_.Stream() : nullptr;
        errors_.Use(cinfo_);
        const std::uint64_t cap = JpegMemoryCap();
        Run([&] {
            jpeg_create_decompress(&cinfo_);
            cinfo_.mem->max_memory_to_use = long(cap);
            if (stream)
                jpeg_stdio_src(&cinfo_, stream);
            else
                source_.Attach(cinfo_);
            jpeg_save_markers(&cinfo_, JPEG_APP0 + 1, 0xFFFF);   // as the game keeps Exif
            jpeg_read_header(&cinfo_, TRUE);
            cinfo_.dct_method = JDCT_ISLOW;
            cinfo_.scale_num = cinfo_.scale_denom = 1;
            cinfo_.out_color_space = JCS_RGB;   // a greyscale picture as three equal channels, as the game shows it
            jpeg_start_decompress(&cinfo_);
        });
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo_); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // The header as libjpeg read it: coding, components and their sampling.
    const jpeg_decompress_struct& Info() const { return cinfo_; }
    std::int32_t Width() const { return std::int32_t(cinfo_.output_width); }
    std::int32_t Height() const { return std::int32_t(cinfo_.output_height); }
    // The Exif orientation, by the game's reading of the block.
    int Orientation() const { return JpegOrientation(cinfo_); }

    // The floor: every row skipped, so that libjpeg only entropy-decodes. A skip that
    // reaches the bottom in one call returns at once without reading anything, so the last
    // row is left out; skipping the rest walks every iMCU row's data, and the one partial
    // iMCU row at the end is decoded in full (under 1% of the rows). When the height is a
    // whole number of iMCU rows and the upsampling needs no rows around it (4:4:4, 4:2:2),
    // that skip stops before the last iMCU row; the last row is then read, which decodes that
    // iMCU row in full as well.
    void SkipRows()
    {
        std::vector<JSAMPLE> row(std::size_t(cinfo_.output_width) * std::size_t(cinfo_.output_components));
        JSAMPLE* samples = row.data();
        Run([&] {
            jpeg_skip_scanlines(&cinfo_, cinfo_.output_height - 1);
            if (cinfo_.input_iMCU_row != cinfo_.total_iMCU_rows) {
                JSAMPROW rows[1] = {samples};
                jpeg_read_scanlines(&cinfo_, rows, 1);
            }
        });
        if (cinfo_.input_iMCU_row != cinfo_.total_iMCU_rows)
            Fail("the floor did not read all of " + file_.Name());
    }

    // Every row, decoded into rgb (3 bytes a pixel, top row first).
    void ReadRows(JSAMPLE* rgb)
    {
        Run([&] {
            const std::size_t stride = std::size_t(cinfo_.output_width) * 3;
            while (cinfo_.output_scanline < cinfo_.output_height) {
                JSAMPROW rows[16];
                const JDIMENSION wanted = std::min<JDIMENSION>(16, cinfo_.output_height - cinfo_.output_scanline);
                for (JDIMENSION i = 0; i < wanted; ++i)
                    rows[i] = rgb + (cinfo_.output_scanline + i) * stride;
                jpeg_read_scanlines(&cinfo_, rows, wanted);
            }
        });
    }

private:
    template <class Work>
    void Run(Work&& work)
    {
        if (!JpegStep<false>(errors_, [&] {
                work();
                return true;
            }))
            Failed();
    }

    [[noreturn]] void Failed()
    {
        char message[JMSG_LENGTH_MAX];
        (*errors_.pub.format_message)(reinterpret_cast<j_common_ptr>(&cinfo_), message);
        Fail(file_.Name() + ": " + message);
    }

    class NamedFile : public PictureFile {
    public:
        explicit NamedFile(const std::string& path) : PictureFile(path), name_(path) {}
        const std::string& Name() const { return name_; }

    private:
        std::string name_;
    };

    NamedFile file_;
    JpegSource source_;
    jpeg_decompress_struct cinfo_{};
    JpegErrors errors_{};
};

// Timing, and the figures of the tables.

inline double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string Format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}
