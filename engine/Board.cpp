// engine/Board.cpp: the game's state, the pending command and the slide rules.
#include "engine/Board.h"

#include "engine/GameWindow.h"

GAMESTATE GameState;
GameWindow* MainWindow = nullptr;
CONTROLLER PendingCommand;

bool PendingCommandEmpty()
{
    return PendingCommand.key == NoKey && PendingCommand.column == -1 && PendingCommand.row == -1;
}

void ClearPendingCommand() { PendingCommand = CONTROLLER{}; }

void RecordClick(std::int32_t x, std::int32_t y)
{
    // The board is 321 pixels wide, but a press on its last column (x = 320) records
    // nothing: the accepted area ends at 319. Presses never come with negative positions.
    constexpr std::int32_t LastX = BoardWidth - 2;
    constexpr std::int32_t LastY = BoardHeight - 1;
    if (x > LastX || y > LastY)
        return;
    PendingCommand.column = x / TileWidth;
    PendingCommand.row = y / TileHeight;
}

namespace {

// Slides the piece in cell (column, row), a neighbour of the empty cell, into the empty cell.
CommandResult SlideFrom(std::int32_t column, std::int32_t row)
{
    auto& board = GameState.Board;
    const std::int32_t empty = CellIndex(GameState.BlankColumn, GameState.BlankRow);
    const std::int32_t source = CellIndex(column, row);
    board[std::size_t(empty)] = board[std::size_t(source)];
    board[std::size_t(source)] = BlankCell;
    GameState.BlankColumn = column;
    GameState.BlankRow = row;
    ++GameState.MoveCount;
    return Moved;
}

}   // namespace

CommandResult ApplyKeyCommand()
{
    const std::int32_t column = GameState.BlankColumn;
    const std::int32_t row = GameState.BlankRow;
    switch (PendingCommand.key) {
    case 'W':
    case 'w':   // the piece below moves up
        return row >= GridRows - 1 ? Blocked : SlideFrom(column, row + 1);
    case 'A':
    case 'a':   // the piece to the right moves left
        return column >= GridColumns - 1 ? Blocked : SlideFrom(column + 1, row);
    case 'S':
    case 's':   // the piece above moves down
        return row <= 0 ? Blocked : SlideFrom(column, row - 1);
    case 'D':
    case 'd':   // the piece to the left moves right
        return column <= 0 ? Blocked : SlideFrom(column - 1, row);
    case 'N':
    case 'n':
        return NewGame;
    case 'X':
    case 'x':
        return Exit;
    default:
        return Unrecognized;
    }
}

CommandResult ApplyClickCommand()
{
    const std::int32_t c = PendingCommand.column;
    const std::int32_t r = PendingCommand.row;
    const std::int32_t blankC = GameState.BlankColumn;
    const std::int32_t blankR = GameState.BlankRow;
    if (c == blankC && r == blankR)
        return Blocked;
    if (c != blankC && r != blankR)
        return Blocked;
    // One cell away in the empty cell's row or column; two away is no push of two pieces.
    if (r == blankR)
        return c == blankC - 1 || c == blankC + 1 ? SlideFrom(c, r) : Blocked;
    return r == blankR - 1 || r == blankR + 1 ? SlideFrom(c, r) : Blocked;
}

CommandResult ApplyPendingCommand()
{
    if (PendingCommandEmpty())
        return NoCommand;
    const CommandResult result = PendingCommand.column != -1 ? ApplyClickCommand() : ApplyKeyCommand();
    ClearPendingCommand();
    return result;
}
