// tests/support/FreshGame.h: the game's state as the program has it when it loads, for each test
// to start from; without Qt, for the suites without a window and those with the real one.
#pragma once

#include "engine/Board.h"

// Every field of GameState zero, false or empty, and nothing pending. What the set-up and
// ResetBoard put there is left to them, so that a test still sees their work and not this.
inline void FreshGameState()
{
    GameState = GAMESTATE{};
    PendingCommand = CONTROLLER{};
}
