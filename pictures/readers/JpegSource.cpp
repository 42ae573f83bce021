// pictures/readers/JpegSource.cpp: feeding libjpeg from a picture file through a large buffer, with or
// without suspending.
#include "pictures/readers/JpegSource.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

JpegSource::JpegSource(const PictureFile& file) : file_(file), buffer_(BufferBytes) {}

void JpegSource::Attach(jpeg_decompress_struct& cinfo)
{
    cinfo_ = &cinfo;
    manager_.self = this;
    manager_.pub.init_source = Init;
    manager_.pub.fill_input_buffer = Fill;
    manager_.pub.skip_input_data = Skip;
    manager_.pub.resync_to_restart = jpeg_resync_to_restart;
    manager_.pub.term_source = Term;
    offset_ = 0;
    end_ = 0;
    startOfFile_ = true;
    Show(0, 0);
    cinfo.src = &manager_.pub;
    progress_.self = this;
    progress_.pub.progress_monitor = Monitor;
    cinfo.progress = &progress_.pub;
}

void JpegSource::Monitor(j_common_ptr cinfo)
{
    // Called between the block rows a multi-scan picture's scans are decoded in, where libjpeg
    // has stored the buffer's pointers it works with.
    // The first call comes before libjpeg has done anything: a call must get some work done.
    JpegSource& source = *reinterpret_cast<Progress*>(cinfo->progress)->self;
    if (source.suspending_ && ++source.rows_ > 1 && source.deadline_ != std::chrono::steady_clock::time_point::max() &&
        std::chrono::steady_clock::now() >= source.deadline_)
        source.manager_.pub.bytes_in_buffer = 0;   // the rest stays in the buffer for Refill
}

JpegSource& JpegSource::Of(j_decompress_ptr cinfo) { return *reinterpret_cast<Manager*>(cinfo->src)->self; }

void JpegSource::Init(j_decompress_ptr) {}
void JpegSource::Term(j_decompress_ptr) {}

void JpegSource::Show(std::size_t at, std::size_t length)
{
    manager_.pub.next_input_byte = buffer_.data() + at;
    manager_.pub.bytes_in_buffer = length;
    shownEnd_ = at + length;
}

std::size_t JpegSource::ReadInto(std::size_t keep)
{
    const std::size_t got = file_.ReadSome(offset_, buffer_.data() + keep, buffer_.size() - keep);
    offset_ += got;
    if (got == 0) {
        if (startOfFile_)
            ERREXIT(cinfo_, JERR_INPUT_EMPTY);
        WARNMS(cinfo_, JWRN_JPEG_EOF);
        buffer_[keep] = 0xFF;
        buffer_[keep + 1] = JPEG_EOI;
    }
    startOfFile_ = false;
    end_ = keep + (got == 0 ? 2 : got);
    return end_;
}

boolean JpegSource::Fill(j_decompress_ptr cinfo)
{
    JpegSource& source = Of(cinfo);
    if (source.suspending_)
        return FALSE;
    // Not suspending, libjpeg asks only once it has consumed all it was shown, whatever its
    // pointers in the manager still say: its Huffman decoders read from copies of them. Data a
    // suspending window did not show comes first.
    if (source.shownEnd_ < source.end_)
        source.Show(source.shownEnd_, source.end_ - source.shownEnd_);
    else
        source.Show(0, source.ReadInto(0));
    return TRUE;
}

void JpegSource::Skip(j_decompress_ptr cinfo, long bytes)
{
    if (bytes <= 0)
        return;
    JpegSource& source = Of(cinfo);
    jpeg_source_mgr& pub = source.manager_.pub;
    if (std::size_t(bytes) <= pub.bytes_in_buffer) {
        pub.next_input_byte += bytes;
        pub.bytes_in_buffer -= std::size_t(bytes);
        return;
    }
    // Past what libjpeg was shown: through what the buffer holds, then in the file, which need
    // not be read. libjpeg asks for more when it needs it.
    const std::size_t beyond = std::size_t(bytes) - pub.bytes_in_buffer;
    const std::size_t held = source.end_ - source.shownEnd_;
    if (beyond <= held) {
        source.Show(source.shownEnd_ + beyond, 0);
        return;
    }
    source.offset_ += std::uint64_t(beyond - held);
    source.Show(source.end_, 0);
}

bool JpegSource::Refill()
{
    rows_ = 0;
    jpeg_source_mgr& pub = manager_.pub;
    std::size_t at = std::size_t(pub.next_input_byte - buffer_.data());
    // Shown a window and nothing consumed: the unit libjpeg is in is longer than it.
    window_ = at + pub.bytes_in_buffer == shownEnd_ && pub.bytes_in_buffer != 0 && pub.bytes_in_buffer >= window_
                  ? window_ * 2
                  : SuspendingWindow;
    if (end_ - at < window_) {
        const std::size_t keep = end_ - at;
        if (keep != 0 && at != 0)
            std::memmove(buffer_.data(), buffer_.data() + at, keep);
        at = 0;
        // Room at least for the end-of-image marker: a unit libjpeg must have whole fills the
        // buffer only if it is longer than any there is.
        if (buffer_.size() - keep < 2) {
            if (buffer_.size() * 2 > MaxBufferBytes)
                return false;
            buffer_.resize(buffer_.size() * 2);
        }
        ReadInto(keep);
    }
    Show(at, std::min(end_ - at, window_));
    return true;
}
