// engine/Setup.h: the one-time set-up, the shuffle and new games.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::int32_t ShuffleSlides = 50;

void InitializeGame();
void StartNewGame(const std::string& path);   // an empty path picks a random picture
void ResetBoard();
// Returns true when neither the walk after any slide nor the board it leaves is solved.
bool ShuffleBoard(std::int32_t count);
