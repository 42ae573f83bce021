// pictures/readers/Bits.h: the readers' one bit count, for channel masks, the nonzero
// coefficients of a block and the pixels read from it.
#pragma once

#include <cstdint>

// Bits set in a mask, without the instruction that x86-64's baseline lacks (std::popcount is
// a library call there).
constexpr int BitsSet(std::uint64_t m)
{
    m -= (m >> 1) & 0x5555555555555555u;
    m = (m & 0x3333333333333333u) + ((m >> 2) & 0x3333333333333333u);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return int((m * 0x0101010101010101u) >> 56);
}

static_assert(BitsSet(0) == 0 && BitsSet(0xFF) == 8 && BitsSet(0x8000000000000001u) == 2 &&
              BitsSet(~std::uint64_t(0)) == 64);
