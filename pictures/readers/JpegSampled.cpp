// pictures/readers/JpegSampled.cpp: the sampled JPEG reader, which decodes only the blocks that sampled pixels need.
#include "pictures/readers/JpegSampled.h"

#include "pictures/readers/JpegPixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

// The decoder's module interfaces: the reader calls libjpeg's entropy decoder and inverse DCT
// itself, block by block.
#include "pictures/readers/JpegModules.h"

namespace {

// libjpeg's YCbCr to RGB conversion, as its tables hold it: 16-bit fixed point, each product
// rounded as libjpeg rounds it, and a table that clamps to 0..255 (luma plus any chroma term
// lies within -256..511).
struct YccTables {
    std::array<int, 256> crRed{}, cbBlue{}, cbGreen{}, crGreen{};
    std::array<std::uint8_t, 768> clamp{};
};

constexpr YccTables MakeYccTables()
{
    constexpr int Half = 1 << 15;
    YccTables t;
    for (int i = 0; i < 256; ++i) {
        const int chroma = i - 128;
        t.crRed[std::size_t(i)] = (91881 * chroma + Half) >> 16;     // 1.40200
        t.cbBlue[std::size_t(i)] = (116130 * chroma + Half) >> 16;   // 1.77200
        t.cbGreen[std::size_t(i)] = -22554 * chroma + Half;          // 0.34414
        t.crGreen[std::size_t(i)] = -46802 * chroma;                 // 0.71414
    }
    for (int i = 0; i < 768; ++i)
        t.clamp[std::size_t(i)] = std::uint8_t(std::clamp(i - 256, 0, 255));
    return t;
}

constexpr YccTables Ycc = MakeYccTables();

}   // namespace

// The sampled decode of a baseline YCbCr or greyscale picture, an iMCU row at a time. It walks the MCUs itself,
// as libjpeg's own skipping of rows does, and has libjpeg's entropy decoder decode each one:
// an MCU that no sampled pixel depends on is decoded without storing anything, as when rows are
// skipped, and of the others only the blocks sampled pixels read are stored. Each of those
// yields its samples of the iMCU row (8 or 16 picture rows, before upsampling and colour
// conversion): a block that holds a DC term alone, or one read for one or two samples that holds
// only the lowest terms besides, gives them straight from its coefficients (JpegPixels.cpp), and
// libjpeg's inverse DCT transforms the others whole. Only the sampled pixels are upsampled and converted, here, with
// libjpeg's own integer arithmetic: its "fancy" triangle filter for 2:1 chroma and its YCbCr to
// RGB tables. The result is byte for byte what decoding every row would give.
class ImcuRowDecoder {
public:
    static constexpr int Slots = 3;   // iMCU rows kept: a row's chroma may come from either neighbour

    // Called after jpeg_start_decompress has sized the components.
    ImcuRowDecoder(const jpeg_decompress_struct& cinfo, const std::vector<std::int32_t>& columns,
                   const std::vector<std::int32_t>& rows)
        : components_(cinfo.num_components), h_(cinfo.max_h_samp_factor), v_(cinfo.max_v_samp_factor),
          imcuRows_(8 * cinfo.max_v_samp_factor), rows_(rows)
    {
        for (int ci = 0; ci < components_; ++ci) {
            const jpeg_component_info& comp = cinfo.comp_info[ci];
            Component& component = component_[std::size_t(ci)];
            component.rows = 8 * comp.v_samp_factor;
            component.width = std::size_t(comp.width_in_blocks) * 8;
            component.mcuWidth = comp.MCU_width;
            component.downsampledWidth = std::int32_t(comp.downsampled_width);
            component.downsampledHeight = std::int32_t(comp.downsampled_height);
            component.samples.resize(Slots * std::size_t(component.rows) * component.width);
            for (int s = 0; s < Slots; ++s)
                for (int r = 0; r < component.rows; ++r)
                    component.rowPointers[std::size_t(s)][std::size_t(r)] = Sample(ci, s, r);
            // Also the padding blocks that complete the last MCU of a row, never read.
            component.pixelColumns.assign(std::max(std::size_t(comp.width_in_blocks),
                                                   std::size_t(cinfo.MCUs_per_row) * std::size_t(comp.MCU_width)),
                                          0);
            component.pixelRows.assign(comp.height_in_blocks, 0);
            // SampledJpegHandles refused tables beyond 32767, so these are the values libjpeg
            // dequantises with, whichever multiplier type it was built with.
            for (std::size_t i = 0; i < DCTSIZE2; ++i)
                component.quantisation[i] = comp.quant_table->quantval[i];
        }
        // Which pixels of which blocks the sampled pixels read: the luma sample under each, and
        // for chroma each of the (up to) two samples the filter blends in each direction.
        const auto read = [](std::vector<std::uint8_t>& masks, std::int32_t i) {
            masks[std::size_t(i / 8)] = std::uint8_t(masks[std::size_t(i / 8)] | 1u << (i % 8));
        };
        for (const std::int32_t x : columns) {
            read(component_[0].pixelColumns, x);
            if (components_ == 3) {
                const auto [c0, c1] = ChromaColumns(x);
                read(component_[1].pixelColumns, c0);
                read(component_[1].pixelColumns, c1);
            }
        }
        for (const std::int32_t y : rows_) {
            read(component_[0].pixelRows, y);
            if (components_ == 3) {
                const auto [r0, r1] = ChromaRows(y);
                read(component_[1].pixelRows, r0);
                read(component_[1].pixelRows, r1);
            }
        }
        if (components_ == 3) {
            component_[2].pixelColumns = component_[1].pixelColumns;
            component_[2].pixelRows = component_[1].pixelRows;
        }
        rangeLimit_ = cinfo.sample_range_limit + CENTERJSAMPLE;
        // The blocks of an MCU in the order the decoder fills them: by the scan's order of the
        // components, then row by row.
        std::size_t n = 0;
        for (int i = 0; i < cinfo.comps_in_scan; ++i) {
            jpeg_component_info* comp = cinfo.cur_comp_info[i];
            componentInfo_[std::size_t(comp->component_index)] = comp;
            for (int by = 0; by < comp->MCU_height; ++by)
                for (int bx = 0; bx < comp->MCU_width; ++bx)
                    place_[n++] = {comp->component_index, by, bx};
        }
        blocksInMcu_ = n;
        // Per MCU column, the blocks of the MCU under a sampled column, and where each lies.
        mcuColumns_.resize(cinfo.MCUs_per_row);
        blockColumns_.resize(mcuColumns_.size() * n);
        for (std::size_t column = 0; column < mcuColumns_.size(); ++column)
            for (std::size_t b = 0; b < n; ++b) {
                const Component& comp = component_[std::size_t(place_[b].component)];
                const std::size_t blockColumn = column * std::size_t(comp.mcuWidth) + std::size_t(place_[b].column);
                blockColumns_[column * n + b] = {JDIMENSION(8 * blockColumn), comp.pixelColumns[blockColumn]};
                if (comp.pixelColumns[blockColumn] != 0)
                    mcuColumns_[column] |= 1u << b;
            }
        decodeMcu_ = cinfo.entropy->decode_mcu;
        for (int ci = 0; ci < components_; ++ci)
            transform_[std::size_t(ci)] = cinfo.idct->inverse_DCT[ci];
        for (const std::int32_t x : columns) {
            const auto [near, far] = components_ == 3 ? ChromaColumns(x) : std::pair{x, x};
            const bool even = x % 2 == 0;
            taps_.push_back({x, near, far, v_ == 1 ? (even ? 1 : 2) : (even ? 8 : 7)});
        }
    }

    // The last iMCU row to decode: the one holding the last sampled row, and with 2:1 vertical
    // chroma also the one after it, whose first chroma row that row may blend in.
    std::int32_t LastImcu(JDIMENSION totalImcuRows) const
    {
        const std::int32_t last = rows_.empty() ? -1 : rows_.back() / imcuRows_ + (v_ == 2 ? 1 : 0);
        return std::min(last, std::int32_t(totalImcuRows) - 1);
    }

    // Decodes iMCU row `imcu`, the next one, into its slot: every MCU of it, in one MCU row (an
    // interleaved scan's, or a greyscale picture's of 1 x 1 blocks). Returns false if the
    // decoder asks to be called again later, which a source that never suspends does not.
    // libjpeg's errors longjmp out of it; it holds nothing that needs unwinding.
    bool Decode(jpeg_decompress_struct& cinfo, std::int32_t imcu)
    {
        const int slot = imcu % Slots;
        // What each block of the MCUs of this row needs, once for the row.
        struct Block {
            JSAMPARRAY output;
            unsigned rows;
            const std::int32_t* quantisation;
            inverse_DCT_method_ptr transform;
            jpeg_component_info* info;
        };
        std::array<Block, D_MAX_BLOCKS_IN_MCU> blockNow{};
        unsigned row = 0;
        for (std::size_t b = 0; b < blocksInMcu_; ++b) {
            const auto ci = std::size_t(place_[b].component);
            Component& comp = component_[ci];
            const std::size_t blockRow = std::size_t(imcu * (comp.rows / 8) + place_[b].row);
            const unsigned rows = blockRow < comp.pixelRows.size() ? comp.pixelRows[blockRow] : 0;
            if (rows != 0)
                row |= 1u << b;
            blockNow[b] = {comp.rowPointers[std::size_t(slot)].data() + 8 * place_[b].row, rows,
                           comp.quantisation.data(), transform_[ci], componentInfo_[ci]};
        }
        for (std::size_t column = 0; column < mcuColumns_.size(); ++column) {
            const unsigned kept = row & mcuColumns_[column];
            if (kept == 0) {
                if (!decodeMcu_(&cinfo, nullptr))
                    return false;
                continue;
            }
            // The decoder writes only the nonzero coefficients. One call clears the blocks from
            // the first kept to the last (inlined per block, the clearing was a tenth of the load).
            const auto first = std::size_t(std::countr_zero(kept)), end = std::size_t(std::bit_width(kept));
            std::memset(mcu_[first], 0, (end - first) * sizeof(JBLOCK));
            std::array<JBLOCKROW, D_MAX_BLOCKS_IN_MCU> blocks{};
            for (unsigned bits = kept; bits != 0; bits &= bits - 1) {
                const auto b = std::size_t(std::countr_zero(bits));
                blocks[b] = &mcu_[b];
            }
            if (!decodeMcu_(&cinfo, blocks.data()))
                return false;
            const BlockColumn* columns = &blockColumns_[column * blocksInMcu_];
            for (unsigned bits = kept; bits != 0; bits &= bits - 1) {
                const auto b = std::size_t(std::countr_zero(bits));
                const Block& block = blockNow[b];
                if (!TransformPixels(mcu_[b], block.quantisation, rangeLimit_, block.rows, columns[b].pixels,
                                     block.output, columns[b].output))
                    block.transform(&cinfo, block.info, mcu_[b], block.output, columns[b].output);
            }
        }
        return true;
    }

    // Samples the target rows lying in iMCU row `imcu` into `out`. Needs rows imcu - 1 to imcu + 1 (as
    // far as the picture has them) decoded.
    void Emit(std::int32_t imcu, Bitmap& out)
    {
        for (; nextRow_ < rows_.size() && rows_[nextRow_] / imcuRows_ == imcu; ++nextRow_) {
            Colour* target = out.Row(std::int32_t(nextRow_));
            const std::int32_t y = rows_[nextRow_];
            const JSAMPLE* luma = Sample(0, Slot(y, imcuRows_), y % imcuRows_);
            if (components_ == 1) {
                for (std::size_t t = 0; t < taps_.size(); ++t) {
                    const JSAMPLE g = luma[taps_[t].luma];
                    target[t] = RGB(g, g, g);
                }
                continue;
            }
            const auto [r0, r1] = ChromaRows(y);
            const Chroma chroma{Sample(1, Slot(r0, 8), r0 % 8), Sample(1, Slot(r1, 8), r1 % 8),
                                Sample(2, Slot(r0, 8), r0 % 8), Sample(2, Slot(r1, 8), r1 % 8)};
            if (h_ == 1)
                EmitRow<1>(target, luma, chroma);
            else if (v_ == 1)
                EmitRow<2>(target, luma, chroma);
            else
                EmitRow<4>(target, luma, chroma);
        }
    }

private:
    struct Component {
        int rows = 0;            // sample rows per iMCU row
        std::size_t width = 0;   // samples per row, whole blocks
        int mcuWidth = 0;        // blocks across one MCU
        std::int32_t downsampledWidth = 0, downsampledHeight = 0;
        std::vector<JSAMPLE> samples;   // Slots iMCU rows
        std::array<std::array<JSAMPROW, 16>, Slots> rowPointers{};
        // Bit i of an entry: pixel column (row) i of that block column (row) is read.
        std::vector<std::uint8_t> pixelColumns, pixelRows;
        std::array<std::int32_t, DCTSIZE2> quantisation{};
    };

    JSAMPLE* Sample(int ci, int slot, int row)
    {
        Component& comp = component_[std::size_t(ci)];
        return comp.samples.data() + (std::size_t(slot) * std::size_t(comp.rows) + std::size_t(row)) * comp.width;
    }
    // The slot holding picture (or chroma) row `row` when an iMCU row holds `perImcu` of them.
    static int Slot(std::int32_t row, std::int32_t perImcu) { return (row / perImcu) % Slots; }

    // libjpeg's filter makes each picture pixel's chroma from the nearest chroma sample (3/4)
    // and the next nearest (1/4), per direction; at the picture's edges the edge sample stands
    // in for the missing neighbour. Luma pixel 2i sits over sample i, nearer to i - 1, and
    // pixel 2i + 1 nearer to i + 1.
    std::pair<std::int32_t, std::int32_t> ChromaColumns(std::int32_t x) const
    {
        return ChromaSamples(x, h_, component_[1].downsampledWidth);
    }
    std::pair<std::int32_t, std::int32_t> ChromaRows(std::int32_t y) const
    {
        return ChromaSamples(y, v_, component_[1].downsampledHeight);
    }
    static std::pair<std::int32_t, std::int32_t> ChromaSamples(std::int32_t i, int factor, std::int32_t samples)
    {
        if (factor == 1)
            return {i, i};
        const std::int32_t nearest = i / 2;
        return {nearest, std::clamp(i % 2 == 0 ? nearest - 1 : nearest + 1, 0, samples - 1)};
    }

    // The chroma rows a picture row blends: the nearest (0) and the next nearest (1).
    struct Chroma {
        const JSAMPLE *cb0, *cb1, *cr0, *cr1;
    };
    // Where a target column's pixel comes from: its luma sample, the nearest and next nearest
    // chroma samples, and what libjpeg adds before dividing.
    struct Tap {
        std::int32_t luma, near, far;
        int bias;
    };

    // One target row, for chroma shared by `Shared` picture pixels (1, 2 across, or 2 x 2).
    // libjpeg's rounding: for 2 x 2 the row blend comes first, then the column blend, with 8
    // added on even columns and 7 on odd ones before dividing by 16; for 2 x 1, 1 and 2
    // before dividing by 4.
    template <int Shared>
    void EmitRow(Colour* target, const JSAMPLE* luma, const Chroma& chroma) const
    {
        for (std::size_t t = 0; t < taps_.size(); ++t) {
            const Tap& tap = taps_[t];
            int cb = 0, cr = 0;
            if constexpr (Shared == 1) {
                cb = chroma.cb0[tap.near];
                cr = chroma.cr0[tap.near];
            } else if constexpr (Shared == 2) {
                cb = (3 * chroma.cb0[tap.near] + chroma.cb0[tap.far] + tap.bias) >> 2;
                cr = (3 * chroma.cr0[tap.near] + chroma.cr0[tap.far] + tap.bias) >> 2;
            } else {
                cb = (3 * (3 * chroma.cb0[tap.near] + chroma.cb1[tap.near]) + 3 * chroma.cb0[tap.far] +
                      chroma.cb1[tap.far] + tap.bias) >>
                     4;
                cr = (3 * (3 * chroma.cr0[tap.near] + chroma.cr1[tap.near]) + 3 * chroma.cr0[tap.far] +
                      chroma.cr1[tap.far] + tap.bias) >>
                     4;
            }
            target[t] = YccToRgb(luma[tap.luma], cb, cr);
        }
    }

    static Colour YccToRgb(int y, int cb, int cr)
    {
        const std::uint8_t* clamp = Ycc.clamp.data() + 256;
        return RGB(clamp[y + Ycc.crRed[std::size_t(cr)]],
                   clamp[y + ((Ycc.cbGreen[std::size_t(cb)] + Ycc.crGreen[std::size_t(cr)]) >> 16)],
                   clamp[y + Ycc.cbBlue[std::size_t(cb)]]);
    }

    int components_, h_, v_;
    std::int32_t imcuRows_;
    const std::vector<std::int32_t>& rows_;
    std::array<Component, 3> component_{};
    const JSAMPLE* rangeLimit_ = nullptr;
    // Where block b of an MCU lies: its component, and its block row and column in the MCU.
    struct Place {
        int component, row, column;
    };
    std::array<Place, D_MAX_BLOCKS_IN_MCU> place_{};
    std::size_t blocksInMcu_ = 0;
    // Bit b: block b of the MCUs of that MCU column lies under a sampled column. A block is
    // stored where its row holds a sampled row too.
    std::vector<unsigned> mcuColumns_;
    // Per MCU column and block of the MCU: its first sample column, and which of its pixel
    // columns are read.
    struct BlockColumn {
        JDIMENSION output;
        unsigned pixels;
    };
    std::vector<BlockColumn> blockColumns_;
    boolean (*decodeMcu_)(j_decompress_ptr, JBLOCKROW*) = nullptr;
    std::array<inverse_DCT_method_ptr, MAX_COMPONENTS> transform_{};
    std::array<jpeg_component_info*, MAX_COMPONENTS> componentInfo_{};
    alignas(32) std::array<JBLOCK, D_MAX_BLOCKS_IN_MCU> mcu_{};
    std::size_t nextRow_ = 0;
    std::vector<Tap> taps_;
};

namespace {

// Each step returns false when libjpeg gave up on the file.
bool Start(jpeg_decompress_struct& cinfo, JpegErrors& errors)
{
    return JpegStep<false>(errors, [&] {
        // Raw data: libjpeg then sets up its entropy decoder and inverse DCT, which ImcuRowDecoder calls,
        // but no upsampling or colour conversion, which it does for the sampled pixels only.
        cinfo.raw_data_out = TRUE;
        jpeg_start_decompress(&cinfo);
        return true;
    });
}

// Decodes iMCU row `imcu`, the next one, into the decoder's buffers.
bool ReadImcu(jpeg_decompress_struct& cinfo, JpegErrors& errors, ImcuRowDecoder& decoder, std::int32_t imcu)
{
    return JpegStep<false>(errors, [&] { return decoder.Decode(cinfo, imcu); });
}

}   // namespace

bool SampledJpegHandles(const jpeg_decompress_struct& cinfo)
{
    if (cinfo.progressive_mode || cinfo.arith_code || cinfo.CCIR601_sampling || cinfo.data_precision != 8 ||
        cinfo.comps_in_scan != cinfo.num_components)
        return false;
    // libjpeg-turbo 3 also reads lossless JPEGs, which hold samples, not DCT blocks, and offer
    // no raw data; its header marks them by data units of one sample.
    if (cinfo.min_DCT_scaled_size != DCTSIZE)
        return false;
    const jpeg_component_info* comp = cinfo.comp_info;
    // Pixels are computed from the coefficients with quantisation values that must read the
    // same whether libjpeg stores them as short or as int.
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const JQUANT_TBL* table = comp[ci].quant_tbl_no >= 0 && comp[ci].quant_tbl_no < NUM_QUANT_TBLS
                                      ? cinfo.quant_tbl_ptrs[comp[ci].quant_tbl_no]
                                      : nullptr;
        if (!table ||
            std::any_of(std::begin(table->quantval), std::end(table->quantval), [](auto q) { return q > 32767; }))
            return false;
    }
    if (cinfo.num_components == 1)
        return cinfo.jpeg_color_space == JCS_GRAYSCALE && cinfo.out_color_space == JCS_GRAYSCALE &&
               comp[0].h_samp_factor == 1 && comp[0].v_samp_factor == 1;
    if (cinfo.num_components != 3 || cinfo.jpeg_color_space != JCS_YCbCr || cinfo.out_color_space != JCS_RGB)
        return false;
    const int h = comp[0].h_samp_factor, v = comp[0].v_samp_factor;
    const bool luma = (h == 1 && v == 1) || (h == 2 && v == 1) || (h == 2 && v == 2);
    const bool chroma = comp[1].h_samp_factor == 1 && comp[1].v_samp_factor == 1 && comp[2].h_samp_factor == 1 &&
                        comp[2].v_samp_factor == 1;
    // libjpeg filters 2:1 chroma only when a chroma row is wider than two samples.
    const bool filtered = h == 1 || (JDIMENSION(cinfo.image_width) + 1) / 2 > 2;
    return luma && chroma && filtered;
}

SampledJpegDecode::SampledJpegDecode(jpeg_decompress_struct& cinfo, JpegErrors& errors,
                                     const std::vector<std::int32_t>& columns, const std::vector<std::int32_t>& rows,
                                     Bitmap& out)
    : cinfo_(cinfo), errors_(errors), columns_(columns), rows_(rows), out_(out)
{
}

SampledJpegDecode::~SampledJpegDecode() = default;

SampledJpegDecode::Result SampledJpegDecode::Step(std::chrono::steady_clock::time_point deadline)
{
    if (done_ || rows_.empty() || columns_.empty())
        return Result::Done;
    if (!decoder_) {
        if (!Start(cinfo_, errors_))
            return Result::Failed;
        decoder_ = std::make_unique<ImcuRowDecoder>(cinfo_, columns_, rows_);
        last_ = decoder_->LastImcu(cinfo_.total_iMCU_rows);
    }
    // Each iMCU row's sampled rows are made once the next one is decoded too.
    const bool timed = deadline != std::chrono::steady_clock::time_point::max();
    while (next_ <= last_) {
        const std::int32_t imcu = next_++;
        if (!ReadImcu(cinfo_, errors_, *decoder_, imcu))
            return Result::Failed;
        if (imcu > 0)
            decoder_->Emit(imcu - 1, out_);
        if (next_ <= last_ && timed && std::chrono::steady_clock::now() >= deadline)
            return Result::More;
    }
    decoder_->Emit(last_, out_);
    done_ = true;
    return Result::Done;
}

bool ReadSampledJpeg(jpeg_decompress_struct& cinfo, JpegErrors& errors, const std::vector<std::int32_t>& columns,
                     const std::vector<std::int32_t>& rows, Bitmap& out)
{
    return SampledJpegDecode(cinfo, errors, columns, rows, out).Step(std::chrono::steady_clock::time_point::max()) !=
           SampledJpegDecode::Result::Failed;
}
