// pictures/JpegSource.h: feeding libjpeg from a picture file through a large buffer, with or
// without suspending.
#pragma once

#include "pictures/PictureFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <jpeglib.h>

// libjpeg-turbo's fast Huffman decoder runs only while the buffer holds about 512 bytes for each
// block of the MCU (3 kB at 4:2:0); with stdio's 4 kB buffer it is off for much of every
// refill. This source reads the file 64 KiB at a time through PictureFile, so memory stays the
// buffer's whatever the file's size.
//
// It can also suspend, as libjpeg's interface allows: while suspending, a call into libjpeg that
// runs out of data returns at once (jpeg_start_decompress FALSE, jpeg_consume_input
// JPEG_SUSPENDED) with everything from the unit it was decoding still unconsumed, and Refill,
// called outside libjpeg, moves that to the front and reads on behind it; the call is then made
// again. Reading only between calls is what makes that sound: libjpeg's Huffman decoders work on
// copies of the buffer's pointers and back up to the start of their MCU when they suspend.
// libjpeg's arithmetic decoder cannot suspend, so neither may this source for such a picture.
class JpegSource {
public:
    static constexpr std::size_t BufferBytes = 64 * 1024;

    // The file must outlive the decompression that reads it.
    explicit JpegSource(const PictureFile& file);
    JpegSource(const JpegSource&) = delete;
    JpegSource& operator=(const JpegSource&) = delete;

    // Makes this libjpeg's source for `cinfo`, from the start of the file.
    void Attach(jpeg_decompress_struct& cinfo);

    // While on, libjpeg gets no data but what Refill gives it.
    void SetSuspending(bool on) { suspending_ = on; }
    bool Suspending() const { return suspending_; }

    // Keeps the bytes libjpeg has not consumed and reads on behind them; at the end of the file it
    // adds an end-of-image marker, as libjpeg's own sources do, so that a file cut short decodes
    // as far as it goes. Only outside a call into libjpeg. The buffer grows only when libjpeg
    // suspended with all of it unconsumed: a unit it must have whole (a marker segment, of at most
    // 64 kB) lay across its end. False when it would grow beyond MaxBufferBytes, which libjpeg
    // never needs.
    bool Refill();
    static constexpr std::size_t MaxBufferBytes = 1 << 20;

    std::size_t Capacity() const { return buffer_.size(); }

private:
    struct Manager {
        jpeg_source_mgr pub;
        JpegSource* self;
    };
    static void Init(j_decompress_ptr cinfo);
    static boolean Fill(j_decompress_ptr cinfo);
    static void Skip(j_decompress_ptr cinfo, long bytes);
    static void Term(j_decompress_ptr cinfo);
    static JpegSource& Of(j_decompress_ptr cinfo);

    // Reads into the buffer after its first `keep` bytes and hands libjpeg all of it; at the end
    // of the file, an end-of-image marker in place of data.
    void ReadInto(std::size_t keep);

    const PictureFile& file_;
    Manager manager_{};
    j_decompress_ptr cinfo_ = nullptr;
    std::vector<JOCTET> buffer_;
    std::uint64_t offset_ = 0;   // where the file goes on after the buffer's data
    bool startOfFile_ = true;
    bool suspending_ = false;
};
