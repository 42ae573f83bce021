// pictures/JpegSource.cpp: feeding libjpeg from a picture file through a large buffer, with or
// without suspending.
#include "pictures/JpegSource.h"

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
    manager_.pub.next_input_byte = nullptr;
    manager_.pub.bytes_in_buffer = 0;
    offset_ = 0;
    startOfFile_ = true;
    cinfo.src = &manager_.pub;
}

JpegSource& JpegSource::Of(j_decompress_ptr cinfo)
{
    return *reinterpret_cast<Manager*>(cinfo->src)->self;
}

void JpegSource::Init(j_decompress_ptr) {}
void JpegSource::Term(j_decompress_ptr) {}

void JpegSource::ReadInto(std::size_t keep)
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
    manager_.pub.next_input_byte = buffer_.data();
    manager_.pub.bytes_in_buffer = keep + (got == 0 ? 2 : got);
}

boolean JpegSource::Fill(j_decompress_ptr cinfo)
{
    JpegSource& source = Of(cinfo);
    if (source.suspending_)
        return FALSE;
    // Not suspending, libjpeg asks only once it has consumed everything, whatever its pointers
    // in the manager still say: its Huffman decoders read from copies of them.
    source.ReadInto(0);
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
    // The rest lies in the file: no need to read it. libjpeg asks for more when it needs it.
    source.offset_ += std::uint64_t(bytes) - pub.bytes_in_buffer;
    pub.next_input_byte += pub.bytes_in_buffer;
    pub.bytes_in_buffer = 0;
}

bool JpegSource::Refill()
{
    jpeg_source_mgr& pub = manager_.pub;
    const std::size_t keep = pub.bytes_in_buffer;
    if (keep != 0 && pub.next_input_byte != buffer_.data())
        std::memmove(buffer_.data(), pub.next_input_byte, keep);
    // Room for at least the end-of-image marker; a unit kept whole is at most a marker segment.
    if (buffer_.size() - keep < 2) {
        if (buffer_.size() * 2 > MaxBufferBytes)
            return false;
        buffer_.resize(buffer_.size() * 2);
    }
    ReadInto(keep);
    return true;
}
