// pictures/readers/JpegSource.h: feeding libjpeg from a picture file through a large buffer, with or
// without suspending.
#pragma once

#include "pictures/readers/PictureFile.h"

#include <chrono>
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
// called outside libjpeg, shows it the next SuspendingWindow bytes, from that unit on, reading
// the file where the buffer has no more; the call is then made again. Reading only between calls
// is what makes that sound: libjpeg's Huffman decoders work on copies of the buffer's pointers
// and back up to the start of their MCU when they suspend. The window keeps each call short
// whatever the scan: a refinement scan spends a bit or two on a block, so 64 KiB of it is a
// quarter of a million blocks. And a scan of a flat picture can cover a hundred thousand blocks
// in a few bytes (runs of empty blocks), so a deadline is also looked at between the block rows
// of a scan, through libjpeg's progress monitor: once it has passed, and libjpeg has decoded at
// least one row since it was called, it is shown no more and returns at the next byte it needs.
// A unit longer than the window (a marker segment of up to 64 kB) is shown whole: libjpeg then
// returns having consumed nothing, and the next window is twice as long. libjpeg's arithmetic
// decoder cannot suspend, so neither may this source for such a picture.
class JpegSource {
public:
    static constexpr std::size_t BufferBytes = 64 * 1024;
    static constexpr std::size_t SuspendingWindow = 4 * 1024;

    // The file must outlive the decompression that reads it.
    explicit JpegSource(const PictureFile& file);
    JpegSource(const JpegSource&) = delete;
    JpegSource& operator=(const JpegSource&) = delete;

    // Makes this libjpeg's source for `cinfo`, from the start of the file.
    void Attach(jpeg_decompress_struct& cinfo);

    // While on, libjpeg gets no data but what Refill gives it, until the deadline; after it,
    // nothing more.
    void SetSuspending(bool on,
                       std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max())
    {
        suspending_ = on;
        deadline_ = deadline;
        rows_ = 0;
    }
    bool Suspending() const { return suspending_; }

    // Shows libjpeg the next window from where it stopped, reading on where the buffer has no
    // more; at the end of the file it adds an end-of-image marker, as libjpeg's own sources do,
    // so that a file cut short decodes as far as it goes. Only outside a call into libjpeg. The
    // buffer grows only for a unit that does not fit behind what is kept. False when it would
    // grow beyond MaxBufferBytes, which libjpeg never needs.
    bool Refill();
    static constexpr std::size_t MaxBufferBytes = 1 << 20;

    std::size_t Capacity() const { return buffer_.size(); }

private:
    struct Manager {
        jpeg_source_mgr pub;
        JpegSource* self;
    };
    struct Progress {
        jpeg_progress_mgr pub;
        JpegSource* self;
    };
    static void Monitor(j_common_ptr cinfo);
    static void Init(j_decompress_ptr cinfo);
    static boolean Fill(j_decompress_ptr cinfo);
    static void Skip(j_decompress_ptr cinfo, long bytes);
    static void Term(j_decompress_ptr cinfo);
    static JpegSource& Of(j_decompress_ptr cinfo);

    // Reads into the buffer after its first `keep` bytes; at the end of the file, an
    // end-of-image marker in place of data. Returns how many bytes the buffer then holds.
    std::size_t ReadInto(std::size_t keep);
    // Shows libjpeg `length` bytes from `at`.
    void Show(std::size_t at, std::size_t length);

    const PictureFile& file_;
    Manager manager_{};
    Progress progress_{};
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    j_decompress_ptr cinfo_ = nullptr;
    std::vector<JOCTET> buffer_;
    std::size_t end_ = 0;        // the buffer's data
    std::size_t shownEnd_ = 0;   // the end of what libjpeg was shown last
    std::size_t window_ = SuspendingWindow;
    std::uint64_t offset_ = 0;   // where the file goes on after the buffer's data
    bool startOfFile_ = true;
    bool suspending_ = false;
    int rows_ = 0;   // the progress monitor's calls since libjpeg was last called afresh
};
