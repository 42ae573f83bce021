// engine/Turn.h: turn processing, the solved test, the game clock and the victory message.
#pragma once

void ProcessTurn();

// Sets Solved on the solved arrangement (it never clears it); unless silent, it also starts
// the end of the game: the clock stops, the victory timer starts and the window is disabled.
void CheckSolved(bool silent);

// tGameTimer's tick: one more second, saturating at 4294967295.
void GameClockTick();

// tVictoryTimer's tick: the congratulations box, then the banner.
void ShowVictoryMessage();
