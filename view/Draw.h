// view/Draw.h: composing the board picture, the score texts and the board's text view.
#pragma once

#include <cstdint>
#include <string>

class GameWindow;

// "Time Elapsed: N seconds", as both the clock tick and DrawBoard write it.
std::string ElapsedTimeText();

void DrawBoard();
void AppendKeyLegend();

// The board picture's device pixels per board pixel, each way (1 to MaxBoardScale): the window
// passes its screen's ratio, rounded up, whenever that changes. Once the game is set up, the
// tiles and the board are made again at the new size and the board picture is handed to the
// window; nothing else changes.
void SetBoardScale(std::int32_t scale);

// Brings ShowNumbers, the check box and the menu item's check mark into line and redraws.
void SetShowNumbers(GameWindow& form, bool on);

// The click handlers of chkShowNumbers and ShowTileNumbers1, which the window forwards here.
void chkShowNumbersClick(GameWindow& form);
void ShowTileNumbers1Click(GameWindow& form);
