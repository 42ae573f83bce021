// engine/RandomState.h: the random generator's state, which the game never reads: the tests that
// replay a game compare it (engine/Random.h draws from it).
#pragma once

#include <cstdint>

std::uint32_t RandomState();
