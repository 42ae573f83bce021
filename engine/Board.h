// engine/Board.h: the game's state, the pending command and the slide rules.
#pragma once

#include "pictures/readers/Bitmap.h"
#include "engine/Geometry.h"

#include <array>
#include <cstdint>
#include <string>

// Cells and the command key are 8-bit with all bits set meaning empty or none. Both constants
// have the cell's own signed type, so a comparison promotes both sides alike (-1 == -1) and
// cannot silently compare -1 with 255.
inline constexpr std::int8_t BlankCell = static_cast<std::int8_t>(0xFF);
inline constexpr signed char NoKey = static_cast<signed char>(0xFF);

struct GAMESTATE {
    std::array<std::int8_t, CellCount> Board{};         // piece 0..7 or BlankCell; piece p belongs in cell p
    std::array<std::uint8_t, CellCount> TileLabels{};   // the digit the text view shows for each piece
    std::int32_t BlankColumn = 0;
    std::int32_t BlankRow = 0;
    std::uint32_t MoveCount = 0;
    std::uint32_t ElapsedSeconds = 0;
    bool Solved = false;
    bool ShowNumbers = false;
    std::string CurrentPicturePath;
    std::array<Bitmap, CellCount> TileBitmaps;     // by piece (8 is taken out); 107 x 80 times BoardScale
    std::array<Bitmap, CellCount> NumberBitmaps;   // the tile-number overlays
    Bitmap GridBitmap;                             // the 321 x 240 board picture, times BoardScale
    std::int32_t BoardScale = 1;                   // device pixels per board pixel, each way
};

struct CONTROLLER {
    signed char key = NoKey;    // a command letter, or NoKey
    std::int32_t column = -1;   // clicked column, -1 for none
    std::int32_t row = -1;      // clicked row, -1 for none
};

enum CommandResult : std::int8_t { Unrecognized = -1, NoCommand = 0, Moved = 1, Blocked = 2, NewGame = 3, Exit = 4 };

extern GAMESTATE GameState;
extern CONTROLLER PendingCommand;

bool PendingCommandEmpty();
void ClearPendingCommand();

// Stores a left press on the board image, in its own pixels, as a clicked cell.
void RecordClick(std::int32_t x, std::int32_t y);

// Applies and clears PendingCommand; a recorded click wins over a letter.
CommandResult ApplyPendingCommand();
CommandResult ApplyKeyCommand();
CommandResult ApplyClickCommand();
