// engine/Random.cpp: a 32-bit linear congruential generator, replayable from its seed.
#include "engine/Random.h"
#include "engine/RandomState.h"

namespace {
std::uint32_t State = 0;
}

void SeedRandom(std::uint32_t seed)
{
    State = seed;
    RandomDraw();
}

std::int32_t RandomDraw()
{
    State = State * 22695477u + 1u;   // unsigned arithmetic wraps modulo 2^32
    return std::int32_t((State >> 16) & 32767u);
}

std::uint32_t RandomState() { return State; }
