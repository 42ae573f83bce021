// pictures/readers/JpegCoefficients.cpp: a compact store for a multi-scan JPEG's coefficients,
// whole only for the blocks that sampled pixels read.
#include "pictures/readers/JpegCoefficients.h"

#include "pictures/readers/Bits.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jerror.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint64_t MaskBytes = sizeof(std::uint64_t);
constexpr std::uint64_t BlockBytes = sizeof(JBLOCK);

JDIMENSION RoundUp(JDIMENSION n, int m) { return (n + JDIMENSION(m) - 1) / JDIMENSION(m) * JDIMENSION(m); }

// Bit k set where coefficient k is nonzero.
std::uint64_t NonzeroMask(const JCOEF* block)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t mask = 0;
    for (int i = 0; i < DCTSIZE2; i += 16) {
        const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i)), zero);
        const __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + 8)), zero);
        const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
        mask |= std::uint64_t(~zeros & 0xFFFFu) << i;
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < DCTSIZE2; ++i)
        mask |= std::uint64_t(block[i] != 0) << i;
    return mask;
#endif
}

// A kept block with more nonzero coefficients than this is stored whole, all 64 in order: one
// copy in and out between scans, where picking out each coefficient by its bit took most of
// the store's time on busy pictures; it takes at most twice the room of its nonzero values.
constexpr int WholeFrom = 32;
bool StoredWhole(std::uint64_t mask) { return BitsSet(mask) > WholeFrom; }

// Writes 1 where `mask` has a bit set and 0 elsewhere, to all 64 coefficients.
void Placeholders(JCOEF* block, std::uint64_t mask)
{
#ifdef __SSE2__
    const __m128i bits = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    for (int i = 0; i < DCTSIZE2; i += 8) {
        const __m128i byte = _mm_set1_epi16(short((mask >> i) & 0xFF));
        const __m128i set = _mm_cmpeq_epi16(_mm_and_si128(byte, bits), bits);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), _mm_srli_epi16(set, 15));
    }
#else
    for (int i = 0; i < DCTSIZE2; ++i)
        block[i] = JCOEF((mask >> i) & 1);
#endif
}

// Marks the blocks (of 8 samples) of one component, along one direction, that the picture
// pixels at `pixels` read. A component at the full factor gives each pixel its own sample. At
// half of it libjpeg's smooth upsampling blends the nearest sample with the next nearest: the
// one before for an even pixel, the one after for an odd one, the edge sample standing in past
// the edges (and its plain replication reads only the nearest). Other integral ratios replicate
// the nearest sample; its neighbours are kept as well, which is more than enough.
void MarkKept(std::vector<std::uint8_t>& kept, const std::vector<std::int32_t>& pixels, int factor, int maxFactor,
              JDIMENSION samples)
{
    if (samples == 0)
        return;
    const std::int32_t last = std::int32_t(samples) - 1;
    const auto mark = [&](std::int32_t sample) { kept[std::size_t(std::clamp(sample, 0, last) / DCTSIZE)] = 1; };
    if (factor <= 0 || maxFactor % factor != 0) {
        std::fill(kept.begin(), kept.end(), std::uint8_t(1));
        return;
    }
    const int ratio = maxFactor / factor;
    for (const std::int32_t x : pixels) {
        const std::int32_t nearest = x / ratio;
        mark(nearest);
        if (ratio == 2)
            mark(x % 2 == 0 ? nearest - 1 : nearest + 1);
        else if (ratio > 2) {
            mark(nearest - 1);
            mark(nearest + 1);
        }
    }
}

[[noreturn]] void Fail(j_common_ptr cinfo, int code)
{
    cinfo->err->msg_code = code;
    (*cinfo->err->error_exit)(cinfo);
    std::abort();   // error_exit does not return
}

}   // namespace

// One component's coefficients: for each block the mask of its nonzero coefficients, and for
// each block row the nonzero values of its kept blocks (all 64 of those stored whole) and the
// nonzero DC values of the others, in block order. libjpeg works in a window of `maxAccess`
// row buffers; row r lives in buffer r % maxAccess while it is there, so rows that consecutive
// accesses share are expanded once.
struct JpegCoefficients::Array {
    JDIMENSION blocksPerRow = 0, rows = 0, maxAccess = 0;
    std::vector<std::uint8_t> columnKept, rowKept;
    std::vector<std::uint64_t> masks;
    std::vector<std::vector<JCOEF>> values;
    static constexpr JDIMENSION None = ~JDIMENSION(0);
    std::vector<JCOEF> window, packed;
    std::vector<JBLOCKROW> windowRows;   // each buffer
    std::vector<JDIMENSION> heldRow;     // the row each buffer holds, or None
    std::vector<std::uint8_t> dirty;     // whether libjpeg may have written it since
    std::vector<JBLOCKROW> accessed;     // the rows of the last access, for libjpeg
    bool realized = false;

    bool Kept(JDIMENSION row, JDIMENSION column) const { return rowKept[row] && columnKept[column]; }

    void Realize()
    {
        masks.assign(std::size_t(blocksPerRow) * rows, 0);
        values.resize(rows);
        window.assign(std::size_t(maxAccess) * blocksPerRow * DCTSIZE2, 0);
        packed.resize(std::size_t(blocksPerRow) * DCTSIZE2);
        windowRows.resize(maxAccess);
        for (JDIMENSION i = 0; i < maxAccess; ++i)
            windowRows[i] = reinterpret_cast<JBLOCKROW>(window.data() + std::size_t(i) * blocksPerRow * DCTSIZE2);
        heldRow.assign(maxAccess, None);
        dirty.assign(maxAccess, 0);
        accessed.resize(maxAccess);
        realized = true;
    }

    // Stores row `row` from window buffer `i`; may throw std::bad_alloc.
    void Fold(JDIMENSION row, JDIMENSION i)
    {
        const JBLOCKROW blocks = windowRows[i];
        std::uint64_t* mask = masks.data() + std::size_t(row) * blocksPerRow;
        JCOEF* out = packed.data();
        const bool rowIsKept = rowKept[row] != 0;
        for (JDIMENSION b = 0; b < blocksPerRow; ++b) {
            const JCOEF* block = blocks[b];
            std::uint64_t m = NonzeroMask(block);
            mask[b] = m;
            if (rowIsKept && columnKept[b]) {
                if (StoredWhole(m)) {
                    std::memcpy(out, block, BlockBytes);
                    out += DCTSIZE2;
                    continue;
                }
                for (; m; m &= m - 1)
                    *out++ = block[std::countr_zero(m)];
            } else if (m & 1) {
                *out++ = block[0];
            }
        }
        values[row].assign(packed.data(), out);
    }

    // Puts row `row` into window buffer `i`. Any nonzero value stands in for the coefficients that
    // are not kept: refinement only asks whether a coefficient is nonzero, and never makes one
    // zero, so the masks evolve as the true coefficients would.
    void Expand(JDIMENSION row, JDIMENSION i)
    {
        const JBLOCKROW blocks = windowRows[i];
        std::memset(blocks, 0, std::size_t(blocksPerRow) * BlockBytes);
        const std::uint64_t* mask = masks.data() + std::size_t(row) * blocksPerRow;
        const JCOEF* in = values[row].data();
        const bool rowIsKept = rowKept[row] != 0;
        for (JDIMENSION b = 0; b < blocksPerRow; ++b) {
            std::uint64_t m = mask[b];
            if (!m)
                continue;
            JCOEF* block = blocks[b];
            if (rowIsKept && columnKept[b]) {
                if (StoredWhole(m)) {
                    std::memcpy(block, in, BlockBytes);
                    in += DCTSIZE2;
                    continue;
                }
                for (; m; m &= m - 1)
                    block[std::countr_zero(m)] = *in++;
                continue;
            }
            Placeholders(block, m);
            if (m & 1)
                block[0] = *in++;
        }
    }
};

std::uint64_t JpegCoefficients::Blocks(const jpeg_decompress_struct& cinfo)
{
    std::uint64_t blocks = 0;
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const jpeg_component_info& comp = cinfo.comp_info[ci];
        blocks += std::uint64_t(RoundUp(comp.width_in_blocks, comp.h_samp_factor)) *
                  RoundUp(comp.height_in_blocks, comp.v_samp_factor);
    }
    return blocks;
}

std::uint64_t JpegCoefficients::LeastBytes(const jpeg_decompress_struct& cinfo)
{
    return Blocks(cinfo) * (MaskBytes + sizeof(JCOEF));
}

JpegCoefficients::JpegCoefficients(const jpeg_decompress_struct& cinfo, const std::vector<std::int32_t>& columns,
                                   const std::vector<std::int32_t>& rows)
{
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const jpeg_component_info& comp = cinfo.comp_info[ci];
        Plan plan;
        plan.blocksPerRow = RoundUp(comp.width_in_blocks, comp.h_samp_factor);
        plan.rows = RoundUp(comp.height_in_blocks, comp.v_samp_factor);
        plan.columnKept.assign(plan.blocksPerRow, 0);
        plan.rowKept.assign(plan.rows, 0);
        MarkKept(plan.columnKept, columns, comp.h_samp_factor, cinfo.max_h_samp_factor, comp.downsampled_width);
        MarkKept(plan.rowKept, rows, comp.v_samp_factor, cinfo.max_v_samp_factor, comp.downsampled_height);
        const std::uint64_t blocks = std::uint64_t(plan.blocksPerRow) * plan.rows;
        const std::uint64_t kept = std::uint64_t(std::count(plan.columnKept.begin(), plan.columnKept.end(), 1)) *
                                   std::uint64_t(std::count(plan.rowKept.begin(), plan.rowKept.end(), 1));
        // libjpeg asks for a window of five iMCU rows where it may smooth blocks, of one otherwise.
        const std::uint64_t windowRows = std::uint64_t(comp.v_samp_factor) * (cinfo.progressive_mode ? 5 : 1);
        mostBytes_ += kept * (MaskBytes + BlockBytes) + (blocks - kept) * (MaskBytes + sizeof(JCOEF)) +
                      (windowRows + 1) * plan.blocksPerRow * BlockBytes + plan.rows * sizeof(std::vector<JCOEF>) +
                      plan.blocksPerRow + plan.rows;
        plans_.push_back(std::move(plan));
    }
}

JpegCoefficients::~JpegCoefficients() = default;

void JpegCoefficients::Install(jpeg_decompress_struct& cinfo)
{
    request_ = cinfo.mem->request_virt_barray;
    realize_ = cinfo.mem->realize_virt_arrays;
    access_ = cinfo.mem->access_virt_barray;
    cinfo.mem->request_virt_barray = Request;
    cinfo.mem->realize_virt_arrays = Realize;
    cinfo.mem->access_virt_barray = Access;
    cinfo.client_data = this;
}

JpegCoefficients::Array* JpegCoefficients::ArrayOf(jvirt_barray_ptr handle) const
{
    for (const auto& array : arrays_)
        if (reinterpret_cast<jvirt_barray_ptr>(array.get()) == handle)
            return array.get();
    return nullptr;
}

// libjpeg's coefficient controller asks for one pre-zeroed array per component, in component
// order, sized to whole MCUs; anything else goes to libjpeg's own manager. An array of other
// dimensions than planned keeps every block.
jvirt_barray_ptr JpegCoefficients::Request(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                           JDIMENSION rows, JDIMENSION maxAccess)
{
    auto* self = static_cast<JpegCoefficients*>(cinfo->client_data);
    if (pool != JPOOL_IMAGE || !preZero)
        return self->request_(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
    Array* array = nullptr;
    try {
        auto made = std::make_unique<Array>();
        made->blocksPerRow = blocksPerRow;
        made->rows = rows;
        made->maxAccess = maxAccess;
        const std::size_t component = self->arrays_.size();
        const bool planned = component < self->plans_.size() && self->plans_[component].blocksPerRow == blocksPerRow &&
                             self->plans_[component].rows == rows;
        if (planned) {
            made->columnKept = std::move(self->plans_[component].columnKept);
            made->rowKept = std::move(self->plans_[component].rowKept);
        } else {
            made->columnKept.assign(blocksPerRow, 1);
            made->rowKept.assign(rows, 1);
        }
        self->arrays_.push_back(std::move(made));
        array = self->arrays_.back().get();
    } catch (const std::bad_alloc&) {
    }
    if (!array)
        Fail(cinfo, JERR_OUT_OF_MEMORY);
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

void JpegCoefficients::Realize(j_common_ptr cinfo)
{
    auto* self = static_cast<JpegCoefficients*>(cinfo->client_data);
    self->realize_(cinfo);
    bool done = false;
    try {
        for (const auto& array : self->arrays_)
            if (!array->realized)
                array->Realize();
        done = true;
    } catch (const std::bad_alloc&) {
    }
    if (!done)
        Fail(cinfo, JERR_OUT_OF_MEMORY);
}

// The rows asked for, in the window. A buffer is folded back only if libjpeg may have written
// it. A reader gets one row more where there is one: libjpeg-turbo 2.1's block smoothing reads
// a row past what it asks for in the second iMCU row of a component of one block row per iMCU
// row, which its own manager, holding the whole array, always has.
JBLOCKARRAY JpegCoefficients::Access(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION startRow, JDIMENSION rows,
                                     boolean writable)
{
    auto* self = static_cast<JpegCoefficients*>(cinfo->client_data);
    Array* array = self->ArrayOf(handle);
    if (!array)
        return self->access_(cinfo, handle, startRow, rows, writable);
    if (!array->realized || rows > array->maxAccess || startRow > array->rows || rows > array->rows - startRow)
        Fail(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    Array& a = *array;
    const JDIMENSION wanted = writable ? rows : std::min({rows + 1, a.maxAccess, a.rows - startRow});
    bool done = false;
    try {
        for (JDIMENSION j = 0; j < wanted; ++j) {
            const JDIMENSION row = startRow + j, i = row % a.maxAccess;
            if (a.heldRow[i] != row) {
                if (a.dirty[i])
                    a.Fold(a.heldRow[i], i);
                a.Expand(row, i);
                a.heldRow[i] = row;
                a.dirty[i] = 0;
            }
            a.dirty[i] = a.dirty[i] || (writable && j < rows);
            a.accessed[j] = a.windowRows[i];
        }
        done = true;
    } catch (const std::bad_alloc&) {
    }
    if (!done)
        Fail(cinfo, JERR_OUT_OF_MEMORY);
    return a.accessed.data();
}
