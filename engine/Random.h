// engine/Random.h: the game's one random generator, shared by the shuffle and the picture choice.
#pragma once

#include <cstdint>

// Sets the state to seed and performs one draw, whose value is discarded.
void SeedRandom(std::uint32_t seed);

// state = state x 22695477 + 1 (mod 2^32); returns bits 16 to 30 of the new state, 0 to 32767.
std::int32_t RandomDraw();
