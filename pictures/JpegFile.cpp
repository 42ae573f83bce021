// pictures/JpegFile.cpp: reading JPEG files through libjpeg, point-sampled to a size.
#include "pictures/JpegFile.h"

#include "pictures/BitmapFile.h"
#include "pictures/PictureFile.h"
#include "pictures/Sampling.h"

#include <csetjmp>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
// For the inverse DCT's table of per-component methods, which the decoder below wraps.
#include <jpegint.h>

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
// the step that called into the library. Only plain C data lives across those steps.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf step;
};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->step, 1);
}

void Quiet(j_common_ptr, int) {}   // warnings: recoverable damage is decoded as it comes
void Silent(j_common_ptr) {}

// The inverse DCT dominates decoding once the entropy data is read, yet most blocks hold no
// pixel that the sampling keeps. After decoding starts, each component's inverse DCT is
// wrapped so that it runs only for blocks whose rows and columns a sampled pixel depends on;
// the others leave their samples as they were, and no kept pixel ever reads them.
struct BlockFilter {
    inverse_DCT_method_ptr method[MAX_COMPONENTS] = {};
    std::vector<bool> rows[MAX_COMPONENTS];      // needed block rows of each component
    std::vector<bool> columns[MAX_COMPONENTS];   // needed block columns
    JSAMPARRAY firstRow[MAX_COMPONENTS] = {};    // where the iMCU row's first block row goes
    JDIMENSION iMCURow[MAX_COMPONENTS] = {};
};

// Marks the blocks holding the component samples that output pixels at these positions use.
// A component at a lower resolution than the picture is upsampled from each sample's
// neighbours as well, so one sample either side is kept too.
std::vector<bool> NeededBlocks(const std::vector<std::int32_t>& positions, int factor, int maxFactor, JDIMENSION blocks)
{
    std::vector<bool> needed(blocks, false);
    const std::int64_t margin = factor < maxFactor ? 1 : 0;
    const std::int64_t last = std::int64_t(blocks) * DCTSIZE - 1;
    for (const std::int32_t position : positions) {
        const std::int64_t sample = std::int64_t(position) * factor / maxFactor;
        for (std::int64_t s = std::max<std::int64_t>(0, sample - margin); s <= std::min(last, sample + margin); ++s)
            needed[std::size_t(s / DCTSIZE)] = true;
    }
    return needed;
}

void SelectiveInverseDct(j_decompress_ptr cinfo, jpeg_component_info* component, JCOEFPTR coefficients,
                         JSAMPARRAY output, JDIMENSION column)
{
    auto& filter = *static_cast<BlockFilter*>(cinfo->client_data);
    const int ci = component->component_index;
    // Within one iMCU row the decoder starts each component at its first block row and moves
    // down a block at a time, so the distance from that first row tells the block row.
    if (!filter.firstRow[ci] || filter.iMCURow[ci] != cinfo->output_iMCU_row) {
        filter.firstRow[ci] = output;
        filter.iMCURow[ci] = cinfo->output_iMCU_row;
    }
    const std::size_t row = std::size_t(cinfo->output_iMCU_row) * std::size_t(component->v_samp_factor) +
                            std::size_t(output - filter.firstRow[ci]) / DCTSIZE;
    const std::size_t block = column / DCTSIZE;
    const std::vector<bool>& rows = filter.rows[ci];
    const std::vector<bool>& columns = filter.columns[ci];
    if ((row < rows.size() && !rows[row]) || (block < columns.size() && !columns[block]))
        return;
    filter.method[ci](cinfo, component, coefficients, output, column);
}

class Decoder {
public:
    Decoder()
    {
        cinfo_.err = jpeg_std_error(&errors_.pub);
        errors_.pub.error_exit = ErrorExit;
        errors_.pub.emit_message = Quiet;
        errors_.pub.output_message = Silent;
    }
    ~Decoder() { jpeg_destroy_decompress(&cinfo_); }   // harmless on a never-created object
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Each step returns false when libjpeg gave up on the file.
    bool ReadHeader(std::FILE* in)
    {
        if (setjmp(errors_.step))
            return false;
        jpeg_create_decompress(&cinfo_);
        cinfo_.mem->max_memory_to_use = MaxJpegMemory;
        jpeg_stdio_src(&cinfo_, in);
        if (jpeg_read_header(&cinfo_, TRUE) != JPEG_HEADER_OK)
            return false;
        cinfo_.dct_method = JDCT_ISLOW;
        cinfo_.scale_num = cinfo_.scale_denom = 1;
        switch (cinfo_.jpeg_color_space) {
        case JCS_GRAYSCALE: cinfo_.out_color_space = JCS_GRAYSCALE; break;
        case JCS_CMYK: case JCS_YCCK: cinfo_.out_color_space = JCS_CMYK; break;
        default: cinfo_.out_color_space = JCS_RGB;
        }
        return true;
    }

    std::int32_t Width() const { return std::int32_t(cinfo_.image_width); }
    std::int32_t Height() const { return std::int32_t(cinfo_.image_height); }

    // Starts decoding; only the blocks that the given sampled rows and columns need are
    // transformed back into samples.
    bool Start(const std::vector<std::int32_t>& rows, const std::vector<std::int32_t>& columns)
    {
        if (setjmp(errors_.step))
            return false;
        jpeg_start_decompress(&cinfo_);
        cinfo_.client_data = &filter_;
        for (int ci = 0; ci < cinfo_.num_components; ++ci) {
            const jpeg_component_info& component = cinfo_.comp_info[ci];
            if (component.DCT_scaled_size != DCTSIZE)
                continue;   // full size only; anything else keeps the library's own method
            const JDIMENSION blockRows = cinfo_.total_iMCU_rows * JDIMENSION(component.v_samp_factor);
            filter_.rows[ci] = NeededBlocks(rows, component.v_samp_factor, cinfo_.max_v_samp_factor, blockRows);
            filter_.columns[ci] = NeededBlocks(columns, component.h_samp_factor, cinfo_.max_h_samp_factor,
                                               component.width_in_blocks);
            filter_.method[ci] = cinfo_.idct->inverse_DCT[ci];
            cinfo_.idct->inverse_DCT[ci] = SelectiveInverseDct;
        }
        row_ = (*cinfo_.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo_), JPOOL_IMAGE,
                                          cinfo_.output_width * JDIMENSION(cinfo_.output_components), 1);
        return true;
    }

    // Decodes source row y, skipping the rows before it that were not asked for; rows are
    // asked for in increasing order.
    bool ReadRow(JDIMENSION y)
    {
        if (setjmp(errors_.step))
            return false;
        if (y > cinfo_.output_scanline)
            jpeg_skip_scanlines(&cinfo_, y - cinfo_.output_scanline);
        return jpeg_read_scanlines(&cinfo_, row_, 1) == 1;
    }

    // The sampled pixels of the row last read.
    void Sample(const std::vector<std::int32_t>& columns, Colour* out) const
    {
        const JSAMPLE* in = row_[0];
        const std::size_t n = columns.size();
        switch (cinfo_.out_color_space) {
        case JCS_GRAYSCALE:
            for (std::size_t t = 0; t < n; ++t) {
                const JSAMPLE v = in[columns[t]];
                out[t] = RGB(v, v, v);
            }
            break;
        case JCS_CMYK:
            // Adobe writes CMYK inverted, so each channel times K gives the colour directly.
            for (std::size_t t = 0; t < n; ++t) {
                const JSAMPLE* p = in + std::size_t(columns[t]) * 4;
                const bool inverted = cinfo_.saw_Adobe_marker;
                const unsigned c = inverted ? p[0] : 255u - p[0], m = inverted ? p[1] : 255u - p[1];
                const unsigned y = inverted ? p[2] : 255u - p[2], k = inverted ? p[3] : 255u - p[3];
                out[t] = RGB(std::uint8_t(c * k / 255), std::uint8_t(m * k / 255), std::uint8_t(y * k / 255));
            }
            break;
        default:
            for (std::size_t t = 0; t < n; ++t) {
                const JSAMPLE* p = in + std::size_t(columns[t]) * 3;
                out[t] = RGB(p[0], p[1], p[2]);
            }
        }
    }

private:
    jpeg_decompress_struct cinfo_{};
    ErrorManager errors_{};
    BlockFilter filter_;
    JSAMPARRAY row_ = nullptr;
};

[[noreturn]] void NotValid()
{
    throw PictureError("JPEG image is not valid");
}

} // namespace

Bitmap LoadJpegFile(const std::string& path, std::int32_t width, std::int32_t height)
{
    PictureFile file(path);
    Decoder decoder;
    if (!decoder.ReadHeader(file.Stream()))
        NotValid();
    // Refuse absurd sizes before libjpeg allocates anything for the picture's data.
    if (std::uint64_t(decoder.Width()) * std::uint64_t(decoder.Height()) > MaxPicturePixels)
        NotValid();
    if (width <= 0 || height <= 0) {
        width = decoder.Width();
        height = decoder.Height();
    }
    const std::vector<std::int32_t> columns = SourceIndices(decoder.Width(), width);
    const std::vector<std::int32_t> rows = SourceIndices(decoder.Height(), height);
    Bitmap out;
    out.SetSize(width, height);
    if (!decoder.Start(rows, columns))
        NotValid();
    std::int32_t decoded = -1;
    for (std::int32_t t = 0; t < height; ++t) {
        const std::int32_t y = rows[std::size_t(t)];
        if (y != decoded) {
            if (!decoder.ReadRow(JDIMENSION(y)))
                NotValid();
            decoded = y;
        }
        decoder.Sample(columns, out.Row(t));
    }
    return out;
}
