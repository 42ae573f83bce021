// pictures/readers/JpegPixels.cpp: single pixels of a JPEG block, computed as libjpeg's
// accurate integer inverse DCT computes them.
#include "pictures/readers/JpegPixels.h"

#include "pictures/readers/Bits.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

using Sum = std::int64_t;

constexpr int ConstBits = 13, Pass1Bits = 2;
constexpr unsigned RangeMask = 1023;   // libjpeg's RANGE_MASK for 8-bit samples

// libjpeg-turbo's transform of a whole block, vectorised, is cheap: the lowest terms' path pays
// only where a block gives one or two pixels, as most blocks of a large picture do on the board,
// and blocks with more terms are always left to it. A DC term alone pays for any number of
// pixels: on flat 4:4:4 artwork at 642 x 480, where most blocks give two to four, it took 5 to
// 8 % off the load, at 1 % or less on smooth 4:2:0 photos. Measured, not guessed: a path for
// any few terms lost time on photos, and the lowest terms' for up to four pixels gained on
// 4:4:4 artwork what it lost on 4:2:0 photos.
constexpr int PixelsAtMost = 2;

// libjpeg's one-dimensional butterfly, as both of its passes run it, up to the rounding: each
// output before DESCALE. Every step is an integer sum or product, so each output is a fixed
// integer combination of the inputs, which MakeWeights reads off with unit inputs.
constexpr std::array<Sum, 8> Butterfly(const std::array<Sum, 8>& in)
{
    Sum z2 = in[2], z3 = in[6];
    Sum z1 = (z2 + z3) * 4433;     // FIX_0_541196100
    Sum tmp2 = z1 + z3 * -15137;   // FIX_1_847759065
    Sum tmp3 = z1 + z2 * 6270;     // FIX_0_765366865
    z2 = in[0];
    z3 = in[4];
    Sum tmp0 = (z2 + z3) * (Sum(1) << ConstBits);
    Sum tmp1 = (z2 - z3) * (Sum(1) << ConstBits);
    const Sum tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;

    tmp0 = in[7];
    tmp1 = in[5];
    tmp2 = in[3];
    tmp3 = in[1];
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    Sum z4 = tmp1 + tmp3;
    const Sum z5 = (z3 + z4) * 9633;   // FIX_1_175875602
    tmp0 *= 2446;                      // FIX_0_298631336
    tmp1 *= 16819;                     // FIX_2_053119869
    tmp2 *= 25172;                     // FIX_3_072711026
    tmp3 *= 12299;                     // FIX_1_501321110
    z1 *= -7373;                       // FIX_0_899976223
    z2 *= -20995;                      // FIX_2_562915447
    z3 *= -16069;                      // FIX_1_961570560
    z4 *= -3196;                       // FIX_0_390180644
    z3 += z5;
    z4 += z5;
    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;
    return {tmp10 + tmp3, tmp11 + tmp2, tmp12 + tmp1, tmp13 + tmp0,
            tmp13 - tmp0, tmp12 - tmp1, tmp11 - tmp2, tmp10 - tmp3};
}

// weights[o][i]: what input i adds to output o, before rounding.
constexpr std::array<std::array<std::int32_t, 8>, 8> MakeWeights()
{
    std::array<std::array<std::int32_t, 8>, 8> weights{};
    for (std::size_t i = 0; i < 8; ++i) {
        std::array<Sum, 8> unit{};
        unit[i] = 1;
        const std::array<Sum, 8> out = Butterfly(unit);
        for (std::size_t o = 0; o < 8; ++o)
            weights[o][i] = std::int32_t(out[o]);
    }
    return weights;
}

constexpr auto Weights = MakeWeights();

// libjpeg's DESCALE: add half, then shift right arithmetically.
constexpr Sum Descale(Sum x, int n) { return (x + (Sum(1) << (n - 1))) >> n; }

// Terms i to i + 3 of a block as one word, to test them together.
std::uint64_t Word(const JCOEF* coefficients, std::size_t i)
{
    std::uint64_t word = 0;
    std::memcpy(&word, coefficients + i, sizeof word);
    return word;
}

// Whether a block holds terms beyond the DC term and the lowest frequencies, (0, 1), (1, 0)
// and (1, 1) (natural order 1, 8 and 9): smooth ramps, where flat artwork changes without an
// edge. Four terms at a time, which the compiler does in a few vector instructions.
bool TermsBeyondLowest(const JCOEF* coefficients)
{
    std::uint64_t any = Word(coefficients, 4);
    for (std::size_t i = 12; i < DCTSIZE2; i += 4)
        any |= Word(coefficients, i);
    return (any | std::uint16_t(coefficients[2] | coefficients[3] | coefficients[10] | coefficients[11])) != 0;
}

// Whether every AC term is zero, four terms at a time past the first four.
bool AcTermsZero(const JCOEF* coefficients)
{
    std::uint64_t any = std::uint16_t(coefficients[1] | coefficients[2] | coefficients[3]);
    for (std::size_t i = 4; i < DCTSIZE2; i += 4)
        any |= Word(coefficients, i);
    return any == 0;
}

}   // namespace

bool TransformPixels(const JCOEF* coefficients, const std::int32_t* quantisation, const JSAMPLE* rangeLimit,
                     unsigned rows, unsigned columns, JSAMPARRAY output, JDIMENSION column)
{
    // A block read for more pixels takes the one path that costs the same for any number of
    // them, a DC term alone; one read for a single pixel also the lowest terms'.
    const bool few = BitsSet(rows) * BitsSet(columns) <= PixelsAtMost;
    if (few ? TermsBeyondLowest(coefficients) : !AcTermsZero(coefficients))
        return false;
    if ((coefficients[1] | coefficients[8] | coefficients[9]) == 0) {
        // The DC term alone: libjpeg's shortcuts for a column and for a row whose AC terms are
        // all zero, which give every pixel of the block this one value.
        const auto pass1 = std::int32_t(Sum(coefficients[0] * quantisation[0]) * (1 << Pass1Bits));
        const JSAMPLE value = rangeLimit[std::uint64_t(Descale(pass1, Pass1Bits + 3)) & RangeMask];
        // The whole of each row read: one store, cheaper than picking out the columns, and
        // nothing reads the others.
        const std::uint64_t eight = value * std::uint64_t(0x0101010101010101);
        for (unsigned r = rows; r != 0; r &= r - 1)
            std::memcpy(output[std::countr_zero(r)] + column, &eight, sizeof eight);
        return true;
    }

    // The lowest terms, dequantised: only columns 0 and 1 of the column pass are nonzero, and
    // each takes rows 0 and 1 of its column. Where a column's AC terms are all zero libjpeg
    // takes a shortcut, DC times 2^PASS1_BITS, which this equals: the DC weight is 2^CONST_BITS
    // on every row. Its shortcut for a row of zero AC terms gives what the full sum gives, for
    // the same reason.
    const std::int32_t dc = coefficients[0] * quantisation[0], across = coefficients[1] * quantisation[1];
    const std::int32_t down = coefficients[8] * quantisation[8], both = coefficients[9] * quantisation[9];
    for (unsigned r = rows; r != 0; r &= r - 1) {
        const int row = std::countr_zero(r);
        const std::array<std::int32_t, 8>& weights = Weights[std::size_t(row)];
        const auto first = std::int32_t(Descale(Sum(weights[0]) * dc + Sum(weights[1]) * down, ConstBits - Pass1Bits));
        const auto second =
            std::int32_t(Descale(Sum(weights[0]) * across + Sum(weights[1]) * both, ConstBits - Pass1Bits));
        JSAMPLE* out = output[row] + column;
        for (unsigned c = columns; c != 0; c &= c - 1) {
            const int x = std::countr_zero(c);
            const Sum sum = Sum(Weights[std::size_t(x)][0]) * first + Sum(Weights[std::size_t(x)][1]) * second;
            out[x] = rangeLimit[std::uint64_t(Descale(sum, ConstBits + Pass1Bits + 3)) & RangeMask];
        }
    }
    return true;
}
