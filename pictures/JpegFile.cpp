// pictures/JpegFile.cpp: reading JPEG files through libjpeg, point-sampled to a size, by the row
// reader on libjpeg's public interface, or by the sampled reader (JpegSampled.cpp) where it is built.
#include "pictures/JpegFile.h"

#include "pictures/ExifOrientation.h"
#include "pictures/JpegCoefficients.h"
#include "pictures/PictureError.h"
#include "pictures/PictureFile.h"
#include "pictures/Sampling.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include <jpeglib.h>

#ifdef PICTARIA_SAMPLED_JPEG
#include "pictures/JpegSampled.h"
#endif

namespace {

// ---------------------------------------------------------------------------------------
// The memory a picture may take

std::uint64_t capForTesting = 0;
bool alwaysCompactForTesting = false;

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
    // The source is a file of fileSize bytes, or bytes held in memory when `in` is null.
    // A multi-scan picture whose coefficients are out of proportion to the file, or beyond
    // the memory cap, is refused here, before anything is allocated for them.
    bool ReadHeader(std::FILE* in, std::uint64_t fileSize, const std::string* bytes = nullptr)
    {
        if (setjmp(errors_.step))
            return false;
        jpeg_create_decompress(&cinfo_);
        if (in)
            jpeg_stdio_src(&cinfo_, in);
        else
            jpeg_mem_src(&cinfo_, reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<unsigned long>(bytes->size()));
        jpeg_save_markers(&cinfo_, JPEG_APP0 + 1, 0xFFFF);   // Exif, for which way up the photo stands
        if (jpeg_read_header(&cinfo_, TRUE) != JPEG_HEADER_OK)
            return false;
        orientation_ = JpegOrientation(cinfo_);
        if (jpeg_has_multiple_scans(&cinfo_)) {
            // The compact store needs at least a mask for each block, whatever is sampled; the
            // rest of its need is known once the sampled pixels are (Start).
            cap_ = JpegMemoryCap();
            if (CoefficientBytes() / MaxCoefficientBytesPerFileByte > fileSize || JpegCoefficients::LeastBytes(cinfo_) > cap_)
                return false;
            // libjpeg checks its whole working memory against the cap as decoding starts.
            cinfo_.mem->max_memory_to_use = long(std::min<std::uint64_t>(cap_, LONG_MAX));
        }
        cinfo_.dct_method = JDCT_ISLOW;
        cinfo_.scale_num = cinfo_.scale_denom = 1;
        switch (cinfo_.jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo_.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            cinfo_.out_color_space = JCS_CMYK;
            break;
        default:
            cinfo_.out_color_space = JCS_RGB;
        }
        return true;
    }

    // The whole-picture coefficient arrays libjpeg would allocate for a multi-scan picture, the
    // measure of what its header claims: each
    // component's blocks, rounded up to whole MCUs, 64 coefficients of 2 bytes each.
    std::uint64_t CoefficientBytes() const
    {
        std::uint64_t bytes = 0;
        for (int c = 0; c < cinfo_.num_components; ++c) {
            const jpeg_component_info& component = cinfo_.comp_info[c];
            const auto roundUp = [](std::uint64_t n, std::uint64_t m) { return (n + m - 1) / m * m; };
            bytes += roundUp(component.width_in_blocks, std::uint64_t(component.h_samp_factor)) * roundUp(component.height_in_blocks, std::uint64_t(component.v_samp_factor)) * DCTSIZE2 * sizeof(JCOEF);
        }
        return bytes;
    }

    // The stored size; the picture is shown turned as Orientation says.
    std::int32_t Width() const { return std::int32_t(cinfo_.image_width); }
    std::int32_t Height() const { return std::int32_t(cinfo_.image_height); }
    int Orientation() const { return orientation_; }
    std::pair<std::int32_t, std::int32_t> UprightSize() const { return ::UprightSize(orientation_, Width(), Height()); }

#ifdef PICTARIA_SAMPLED_JPEG
    // The sampled reader, on a picture it handles. Like the row reader, it only entropy-decodes
    // the rows that no sampled pixel needs, so it is never the slower.
    bool SampledSuits() const { return SampledJpegHandles(cinfo_); }
    bool ReadSampled(const std::vector<std::int32_t>& columns, const std::vector<std::int32_t>& rows, Bitmap& out)
    {
        return ReadSampledJpeg(cinfo_, errors_.step, columns, rows, out);
    }
#endif

    // A large multi-scan picture keeps its coefficients in the compact store, whole only for
    // the blocks that the pixels at (columns[x], rows[y]) need; refused when even that could
    // exceed the cap.
    bool Start(const std::vector<std::int32_t>& columns, const std::vector<std::int32_t>& rows)
    {
        if (jpeg_has_multiple_scans(&cinfo_) &&
            (alwaysCompactForTesting || CoefficientBytes() > std::min(cap_ / 2, CompactCoefficientsFrom))) {
            coefficients_ = std::make_unique<JpegCoefficients>(cinfo_, columns, rows);
            if (coefficients_->MostBytes() > cap_)
                return false;
            coefficients_->Install(cinfo_);
        }
        if (setjmp(errors_.step))
            return false;
        jpeg_start_decompress(&cinfo_);
        // The row starts a byte past an aligned address: libjpeg-turbo's vectorised colour
        // conversion writes an aligned row with non-temporal stores, which bypass the cache,
        // and Sample then waits on memory for every pixel it reads back.
        row_ = (*cinfo_.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo_), JPOOL_IMAGE,
                                           cinfo_.output_width * JDIMENSION(cinfo_.output_components) + 1, 1);
        ++row_[0];
        return true;
    }

    // Decodes source row y, skipping the rows before it that were not asked for; rows are
    // asked for in increasing order.
    // libjpeg-turbo's skip is sound only from the start of a row group, max_v_samp_factor
    // rows. From inside one it can hand back rows from before the skip (2 x 2 luma with 1 x 2
    // chroma, say), and in a multi-scan picture whose groups are 4 rows it can loop for ever.
    // So the rest of the group, at most 3 rows, is read first.
    bool ReadRow(JDIMENSION y)
    {
        if (setjmp(errors_.step))
            return false;
        const auto group = JDIMENSION(cinfo_.max_v_samp_factor);
        while (y > cinfo_.output_scanline && cinfo_.output_scanline % group != 0)
            if (jpeg_read_scanlines(&cinfo_, row_, 1) != 1)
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
    JSAMPARRAY row_ = nullptr;
    std::uint64_t cap_ = 0;   // the memory cap of a multi-scan picture
    int orientation_ = AsStored;
    std::unique_ptr<JpegCoefficients> coefficients_;
};

[[noreturn]] void NotValid()
{
    throw PictureError("JPEG image is not valid");
}

// The picture of a decoder whose header has been read.
Bitmap Decode(Decoder& decoder, std::int32_t width, std::int32_t height, JpegReader reader)
{
    // Refuse absurd sizes before libjpeg allocates anything for the picture's data.
    if (std::uint64_t(decoder.Width()) * std::uint64_t(decoder.Height()) > MaxPicturePixels)
        NotValid();
    if (width <= 0 || height <= 0)
        std::tie(width, height) = decoder.UprightSize();
    // The stored picture is read at the pixels the upright one samples, then turned.
    const auto [columns, rows] = SampleUpright(decoder.Orientation(), decoder.Width(), decoder.Height(), width, height);
    Bitmap out;
    out.SetSize(std::int32_t(columns.size()), std::int32_t(rows.size()));
#ifdef PICTARIA_SAMPLED_JPEG
    if (reader != JpegReader::Rows && decoder.SampledSuits()) {
        if (!decoder.ReadSampled(columns, rows, out))
            NotValid();
        return Orient(std::move(out), decoder.Orientation());
    }
#else
    (void)reader;
#endif
    if (!decoder.Start(columns, rows))
        NotValid();
    std::int32_t decoded = -1;
    for (std::int32_t t = 0; t < out.Height; ++t) {
        const std::int32_t y = rows[std::size_t(t)];
        if (y != decoded) {
            if (!decoder.ReadRow(JDIMENSION(y)))
                NotValid();
            decoded = y;
        }
        decoder.Sample(columns, out.Row(t));
    }
    return Orient(std::move(out), decoder.Orientation());
}

}   // namespace

std::uint64_t JpegMemoryCap(const MemoryBounds& bounds)
{
    const auto room = [](std::uint64_t limit, std::uint64_t used) {
        return limit == MemoryBounds::Unlimited ? limit : limit > used ? limit - used
                                                                       : 0;
    };
    const std::uint64_t quarter = bounds.physical == MemoryBounds::Unlimited ? bounds.physical : bounds.physical / 4;
    const std::uint64_t cap = std::min({quarter, room(bounds.cgroupLimit, bounds.resident),
                                        room(bounds.addressSpaceLimit, bounds.mapped)});
    return std::max<std::uint64_t>(cap, 1);   // libjpeg takes 0 for no cap at all
}

std::uint64_t JpegMemoryCap()
{
    return capForTesting ? capForTesting : JpegMemoryCap(ReadMemoryBounds());
}

void SetJpegMemoryCapForTesting(std::uint64_t bytes)
{
    capForTesting = bytes;
}

void SetCompactCoefficientsForTesting(bool always)
{
    alwaysCompactForTesting = always;
}

bool SampledJpegReaderBuilt()
{
#ifdef PICTARIA_SAMPLED_JPEG
    return true;
#else
    return false;
#endif
}

Bitmap LoadJpegFile(const std::string& path, std::int32_t width, std::int32_t height, JpegReader reader)
{
    PictureFile file(path);
    Decoder decoder;
    if (!decoder.ReadHeader(file.Stream(), file.Size()))
        NotValid();
    return Decode(decoder, width, height, reader);
}

std::pair<std::int32_t, std::int32_t> JpegDataSize(const std::string& bytes)
{
    Decoder decoder;
    if (!decoder.ReadHeader(nullptr, bytes.size(), &bytes))
        NotValid();
    return decoder.UprightSize();
}

Bitmap LoadJpegData(const std::string& bytes, std::int32_t width, std::int32_t height)
{
    Decoder decoder;
    if (!decoder.ReadHeader(nullptr, bytes.size(), &bytes))
        NotValid();
    return Decode(decoder, width, height, JpegReader::Sampled);
}
