// pictures/readers/JpegFile.cpp: reading JPEG files through libjpeg, point-sampled to a size, by the row
// reader on libjpeg's public interface, or by the sampled reader (JpegSampled.cpp) where it is built.
#include "pictures/readers/JpegFile.h"
#include "pictures/readers/JpegFileHooks.h"

#include "pictures/readers/ExifOrientation.h"
#include "pictures/readers/JpegCoefficients.h"
#include "pictures/readers/JpegErrors.h"
#include "pictures/readers/PictureError.h"
#include "pictures/readers/JpegSource.h"
#include "pictures/readers/PictureFile.h"
#include "pictures/readers/Sampling.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include <jpeglib.h>

#ifdef PICTARIA_SAMPLED_JPEG
#include "pictures/readers/JpegSampled.h"
#endif

namespace {

// ---------------------------------------------------------------------------------------
// The memory a picture may take

std::uint64_t capForTesting = 0;
bool alwaysCompactForTesting = false;
bool stdioForComparison = false;

using Clock = JpegFileDecode::Clock;

// Whether a step that has done some work stops here: never for a decode run to its end.
bool Due(Clock::time_point deadline) { return deadline != Clock::time_point::max() && Clock::now() >= deadline; }

enum class Progress { Done, More, Failed };

class Decoder {
public:
    Decoder() { errors_.Use(cinfo_); }
    ~Decoder() { jpeg_destroy_decompress(&cinfo_); }   // harmless on a never-created object
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Each step returns false when libjpeg gave up on the file.
    // The source is a file, or bytes held in memory when `file` is null; the file must outlive
    // the decoder.
    // A multi-scan picture whose coefficients are out of proportion to the file, or beyond
    // the memory cap, is refused here, before anything is allocated for them.
    bool ReadHeader(PictureFile* file, const std::string* bytes = nullptr)
    {
        if (file && !stdioForComparison)
            source_ = std::make_unique<JpegSource>(*file);
        return ReadHeader(file && stdioForComparison ? file->Stream() : nullptr, bytes,
                          file ? file->Size() : bytes->size());
    }

private:
    bool ReadHeader(std::FILE* stream, const std::string* bytes, std::uint64_t fileSize)
    {
        return JpegStep<false>(errors_, [&] {
            jpeg_create_decompress(&cinfo_);
            if (source_)
                source_->Attach(cinfo_);
            else if (stream)
                jpeg_stdio_src(&cinfo_, stream);
            else
                jpeg_mem_src(&cinfo_, reinterpret_cast<const unsigned char*>(bytes->data()),
                             static_cast<unsigned long>(bytes->size()));
            jpeg_save_markers(&cinfo_, JPEG_APP0 + 1, 0xFFFF);   // Exif, for which way up the photo stands
            if (jpeg_read_header(&cinfo_, TRUE) != JPEG_HEADER_OK)
                return false;
            orientation_ = JpegOrientation(cinfo_);
            if (jpeg_has_multiple_scans(&cinfo_)) {
                // The compact store needs at least a mask for each block, whatever is sampled; the
                // rest of its need is known once the sampled pixels are (Start).
                cap_ = JpegMemoryCap();
                if (CoefficientBytes() / MaxCoefficientBytesPerFileByte > fileSize ||
                    JpegCoefficients::LeastBytes(cinfo_) > cap_)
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
        });
    }

public:
    // The whole-picture coefficient arrays libjpeg would allocate for a multi-scan picture, the
    // measure of what its header claims: 64 coefficients of 2 bytes for each block.
    std::uint64_t CoefficientBytes() const { return JpegCoefficients::Blocks(cinfo_) * sizeof(JBLOCK); }

    // The stored size; the picture is shown turned as Orientation says.
    std::int32_t Width() const { return std::int32_t(cinfo_.image_width); }
    std::int32_t Height() const { return std::int32_t(cinfo_.image_height); }
    int Orientation() const { return orientation_; }
    std::pair<std::int32_t, std::int32_t> UprightSize() const { return ::UprightSize(orientation_, Width(), Height()); }

#ifdef PICTARIA_SAMPLED_JPEG
    // The sampled reader, on a picture it handles. Like the row reader, it only entropy-decodes
    // the rows that no sampled pixel needs, so it is never the slower.
    bool SampledSuits() const { return SampledJpegHandles(cinfo_); }
    std::unique_ptr<SampledJpegDecode> Sampled(const std::vector<std::int32_t>& columns,
                                               const std::vector<std::int32_t>& rows, Bitmap& out)
    {
        return std::make_unique<SampledJpegDecode>(cinfo_, errors_, columns, rows, out);
    }
#endif

    // A large multi-scan picture keeps its coefficients in the compact store, whole only for
    // the blocks that the pixels at (columns[x], rows[y]) need; refused when even that could
    // exceed the cap.
    bool Prepare(const std::vector<std::int32_t>& columns, const std::vector<std::int32_t>& rows)
    {
        if (jpeg_has_multiple_scans(&cinfo_) &&
            (alwaysCompactForTesting || CoefficientBytes() > std::min(cap_ / 2, CompactCoefficientsFrom))) {
            coefficients_ = std::make_unique<JpegCoefficients>(cinfo_, columns, rows);
            if (coefficients_->MostBytes() > cap_)
                return false;
            coefficients_->Install(cinfo_);
        }
        return true;
    }

    // Starts decompression, which reads every scan of a multi-scan picture. With a deadline, such
    // a picture is read through the suspending source, a buffer at a time, until the deadline
    // has passed (More) or the start is done (Done). libjpeg's arithmetic decoder cannot
    // suspend, so that coding is read in one step.
    Progress StartStep(Clock::time_point deadline)
    {
        const bool slices =
            source_ && deadline != Clock::time_point::max() && jpeg_has_multiple_scans(&cinfo_) && !cinfo_.arith_code;
        if (source_)
            source_->SetSuspending(slices, deadline);
        return JpegStep<Progress::Failed>(errors_, [&] {
            while (!jpeg_start_decompress(&cinfo_)) {
                // Out of data: only a suspending source says so.
                if (!source_ || !source_->Suspending() || !source_->Refill())
                    return Progress::Failed;
                if (Due(deadline))
                    return Progress::More;
            }
            if (source_)
                source_->SetSuspending(false);
            // The row starts a byte past an aligned address: libjpeg-turbo's vectorised colour
            // conversion writes an aligned row with non-temporal stores, which bypass the cache,
            // and Sample then waits on memory for every pixel it reads back.
            row_ = (*cinfo_.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo_), JPOOL_IMAGE,
                                               cinfo_.output_width * JDIMENSION(cinfo_.output_components) + 1, 1);
            ++row_[0];
            return Progress::Done;
        });
    }

    // Decodes source row y, skipping the rows before it that were not asked for; rows are
    // asked for in increasing order.
    // libjpeg-turbo's skip is sound only from the start of a row group, max_v_samp_factor
    // rows. From inside one it can hand back rows from before the skip (2 x 2 luma with 1 x 2
    // chroma, say), and in a multi-scan picture whose groups are 4 rows it can loop for ever.
    // So the rest of the group, at most 3 rows, is read first.
    bool ReadRow(JDIMENSION y)
    {
        return JpegStep<false>(errors_, [&] {
            const auto group = JDIMENSION(cinfo_.max_v_samp_factor);
            while (y > cinfo_.output_scanline && cinfo_.output_scanline % group != 0)
                if (jpeg_read_scanlines(&cinfo_, row_, 1) != 1)
                    return false;
            if (y > cinfo_.output_scanline)
                jpeg_skip_scanlines(&cinfo_, y - cinfo_.output_scanline);
            return jpeg_read_scanlines(&cinfo_, row_, 1) == 1;
        });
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
    JpegErrors errors_{};
    JSAMPARRAY row_ = nullptr;
    std::uint64_t cap_ = 0;   // the memory cap of a multi-scan picture
    int orientation_ = AsStored;
    std::unique_ptr<JpegCoefficients> coefficients_;
    std::unique_ptr<JpegSource> source_;
};

[[noreturn]] void NotValid() { throw PictureError("JPEG image is not valid"); }

}   // namespace

// The picture of a decoder whose header has been read, made a step at a time.
class JpegFileDecode::Picture {
public:
    Picture(Decoder& decoder, std::int32_t width, std::int32_t height, JpegReader reader) : decoder_(decoder)
    {
        // Refuse absurd sizes before libjpeg allocates anything for the picture's data.
        if (std::uint64_t(decoder.Width()) * std::uint64_t(decoder.Height()) > MaxPicturePixels)
            NotValid();
        if (width <= 0 || height <= 0)
            std::tie(width, height) = decoder.UprightSize();
        // The stored picture is read at the pixels the upright one samples, then turned.
        StoredSampling sampling =
            SampleUpright(decoder.Orientation(), decoder.Width(), decoder.Height(), width, height);
        columns_ = std::move(sampling.columns);
        rows_ = std::move(sampling.rows);
        out_.SetSize(std::int32_t(columns_.size()), std::int32_t(rows_.size()));
#ifdef PICTARIA_SAMPLED_JPEG
        if (reader != JpegReader::Rows && decoder.SampledSuits()) {
            sampled_ = decoder.Sampled(columns_, rows_, out_);
            return;
        }
#else
        (void)reader;
#endif
        if (!decoder.Prepare(columns_, rows_))
            NotValid();
    }

    // True once the picture is done; every call does some work before it looks at the deadline.
    bool Step(Clock::time_point deadline)
    {
        if (done_)
            return true;
#ifdef PICTARIA_SAMPLED_JPEG
        if (sampled_) {
            const SampledJpegDecode::Result result = sampled_->Step(deadline);
            if (result == SampledJpegDecode::Result::Failed)
                NotValid();
            return done_ = result == SampledJpegDecode::Result::Done;
        }
#endif
        if (!started_) {
            const Progress progress = decoder_.StartStep(deadline);
            if (progress == Progress::Failed)
                NotValid();
            if (progress == Progress::More)
                return false;
            started_ = true;
            if (Due(deadline))
                return false;
        }
        // A row decoded, with the rows skipped before it, is one unit of work.
        for (; next_ < out_.Height; ++next_) {
            const std::int32_t y = rows_[std::size_t(next_)];
            const bool read = y != decoded_;
            if (read) {
                if (!decoder_.ReadRow(JDIMENSION(y)))
                    NotValid();
                decoded_ = y;
            }
            decoder_.Sample(columns_, out_.Row(next_));
            if (read && next_ + 1 < out_.Height && Due(deadline)) {
                ++next_;
                return false;
            }
        }
        return done_ = true;
    }

    Bitmap Take() { return Orient(std::move(out_), decoder_.Orientation()); }

private:
    Decoder& decoder_;
    std::vector<std::int32_t> columns_, rows_;
    Bitmap out_;
    bool started_ = false, done_ = false;
    std::int32_t next_ = 0, decoded_ = -1;
#ifdef PICTARIA_SAMPLED_JPEG
    std::unique_ptr<SampledJpegDecode> sampled_;
#endif
};

std::uint64_t JpegMemoryCap(const MemoryBounds& bounds)
{
    const auto room = [](std::uint64_t limit, std::uint64_t used) {
        return limit == MemoryBounds::Unlimited ? limit : limit > used ? limit - used : 0;
    };
    const std::uint64_t quarter = bounds.physical == MemoryBounds::Unlimited ? bounds.physical : bounds.physical / 4;
    const std::uint64_t cap =
        std::min({quarter, room(bounds.cgroupLimit, bounds.resident), room(bounds.addressSpaceLimit, bounds.mapped)});
    return std::max<std::uint64_t>(cap, 1);   // libjpeg takes 0 for no cap at all
}

std::uint64_t JpegMemoryCap() { return capForTesting ? capForTesting : JpegMemoryCap(ReadMemoryBounds()); }

void SetJpegMemoryCapForTesting(std::uint64_t bytes) { capForTesting = bytes; }

void SetCompactCoefficientsForTesting(bool always) { alwaysCompactForTesting = always; }

void SetStdioSourceForComparison(bool on) { stdioForComparison = on; }

bool SampledJpegReaderBuilt()
{
#ifdef PICTARIA_SAMPLED_JPEG
    return true;
#else
    return false;
#endif
}

struct JpegFileDecode::Parts {
    explicit Parts(const std::string& path) : file(path) {}
    PictureFile file;   // read by the decoder until it is destroyed
    Decoder decoder;
    std::unique_ptr<Picture> picture;
};

JpegFileDecode::JpegFileDecode(const std::string& path, std::int32_t width, std::int32_t height, JpegReader reader)
    : parts_(std::make_unique<Parts>(path))
{
    if (!parts_->decoder.ReadHeader(&parts_->file))
        NotValid();
    parts_->picture = std::make_unique<Picture>(parts_->decoder, width, height, reader);
}

JpegFileDecode::~JpegFileDecode() = default;

bool JpegFileDecode::Step(Clock::time_point deadline) { return parts_->picture->Step(deadline); }

Bitmap JpegFileDecode::Take() { return parts_->picture->Take(); }

Bitmap LoadJpegFile(const std::string& path, std::int32_t width, std::int32_t height, JpegReader reader)
{
    JpegFileDecode decode(path, width, height, reader);
    decode.Step();
    return decode.Take();
}

std::pair<std::int32_t, std::int32_t> JpegDataSize(const std::string& bytes)
{
    Decoder decoder;
    if (!decoder.ReadHeader(nullptr, &bytes))
        NotValid();
    return decoder.UprightSize();
}

Bitmap LoadJpegData(const std::string& bytes, std::int32_t width, std::int32_t height)
{
    Decoder decoder;
    if (!decoder.ReadHeader(nullptr, &bytes))
        NotValid();
    JpegFileDecode::Picture picture(decoder, width, height, JpegReader::Sampled);
    picture.Step(Clock::time_point::max());
    return picture.Take();
}
