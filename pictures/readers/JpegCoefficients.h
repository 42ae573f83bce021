// pictures/readers/JpegCoefficients.h: a compact store for a multi-scan JPEG's coefficients,
// whole only for the blocks that sampled pixels read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

// A multi-scan picture is decoded scan by scan into coefficients of the whole picture before
// the first row comes out; libjpeg keeps 128 bytes for every 8 x 8 block. This store takes
// their place through libjpeg's public memory manager, which is the only way its coefficient
// controller reaches them. It keeps every nonzero coefficient only of the blocks that the
// sampled pixels depend on: the block under each sampled pixel and, for subsampled components,
// the blocks of the samples that upsampling blends in. Of every other block it keeps which
// coefficients are nonzero, which is all that decoding later refinement scans depends on
// (Huffman or arithmetic coded), and
// the DC coefficient, which libjpeg's block smoothing of an incompletely coded picture reads
// around each block. libjpeg works in a window of a few block rows that is expanded from the
// store before each access and folded back after. The pixels of blocks outside the set are
// wrong, and none of them is sampled.
class JpegCoefficients {
public:
    // The blocks of the whole picture as libjpeg's coefficient arrays hold them, of a picture
    // whose header has been read: each component's, rounded up to whole MCUs. libjpeg's arrays
    // take 128 bytes for each.
    static std::uint64_t Blocks(const jpeg_decompress_struct& cinfo);
    // The least any sampling of the picture needs: the mask and DC of every block.
    static std::uint64_t LeastBytes(const jpeg_decompress_struct& cinfo);

    // Plans the store for source pixels (columns[x], rows[y]), each list increasing, of a
    // multi-scan picture whose header has been read.
    JpegCoefficients(const jpeg_decompress_struct& cinfo, const std::vector<std::int32_t>& columns,
                     const std::vector<std::int32_t>& rows);
    ~JpegCoefficients();
    JpegCoefficients(const JpegCoefficients&) = delete;
    JpegCoefficients& operator=(const JpegCoefficients&) = delete;

    // The most it can take, whatever the coefficients turn out to be: every coefficient of the
    // kept blocks nonzero, and libjpeg's windows.
    std::uint64_t MostBytes() const { return mostBytes_; }

    // Routes libjpeg's whole-picture coefficient arrays here, before jpeg_start_decompress.
    // Uses cinfo.client_data; the store must outlive the decompression.
    void Install(jpeg_decompress_struct& cinfo);

    struct Array;   // one component's coefficients

private:
    struct Plan {
        JDIMENSION blocksPerRow = 0, rows = 0;
        std::vector<std::uint8_t> columnKept, rowKept;
    };
    static jvirt_barray_ptr Request(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                    JDIMENSION rows, JDIMENSION maxAccess);
    static void Realize(j_common_ptr cinfo);
    static JBLOCKARRAY Access(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION startRow, JDIMENSION rows,
                              boolean writable);
    // The store's array behind a handle libjpeg holds; null for one of libjpeg's own manager.
    Array* ArrayOf(jvirt_barray_ptr handle) const;

    std::vector<Plan> plans_;                      // one per component, in the order libjpeg requests their arrays
    std::vector<std::unique_ptr<Array>> arrays_;   // their addresses are the handles libjpeg holds
    std::uint64_t mostBytes_ = 0;
    decltype(jpeg_memory_mgr::request_virt_barray) request_ = nullptr;
    decltype(jpeg_memory_mgr::realize_virt_arrays) realize_ = nullptr;
    decltype(jpeg_memory_mgr::access_virt_barray) access_ = nullptr;
};
