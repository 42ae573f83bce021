// view/Draw.h: composing the board picture, the score texts and the board's text view.
#pragma once

#include <string>

class GameWindow;

// "Time Elapsed: N seconds", as both the clock tick and DrawBoard write it.
std::string ElapsedTimeText();

void DrawBoard();
void AppendKeyLegend();

// Brings ShowNumbers, the check box and the menu item's check mark into line and redraws.
void SetShowNumbers(GameWindow& form, bool on);

// The click handlers of chkShowNumbers and ShowTileNumbers1, which the window forwards here.
void chkShowNumbersClick(GameWindow& form);
void ShowTileNumbers1Click(GameWindow& form);
