// engine/Setup.cpp: the one-time set-up, the shuffle and new games.
#include "engine/Setup.h"

#include "engine/Board.h"
#include "engine/GameWindow.h"
#include "engine/Random.h"
#include "engine/Turn.h"
#include "pictures/readers/BitmapFile.h"
#include "pictures/readers/PictureError.h"
#include "pictures/Pictures.h"
#include "view/Draw.h"

#include <ctime>
#include <exception>
#include <new>
#include <stdexcept>

void InitializeGame()
{
    SeedRandom(std::uint32_t(std::time(nullptr)));
    GameState.ShowNumbers = false;
    for (std::size_t piece = 0; piece < CellCount; ++piece)
        GameState.TileLabels[piece] = std::uint8_t(piece + 1);
    GameState.GridBitmap.SetSize(BoardWidth * GameState.BoardScale, BoardHeight * GameState.BoardScale);

    // A missing or unreadable overlay, or memory running out while one loads, stops the loading
    // at that file; the ones after it stay unmade and are never drawn. The game is still set up
    // and started, and only then is the error passed on, so the player sees it and can still play.
    // Only the corner of an overlay that can ever show is read, whatever size its file claims.
    std::exception_ptr overlayError;
    try {
        for (std::size_t i = 0; i < CellCount; ++i) {
            Bitmap& overlay = GameState.NumberBitmaps[i];
            overlay = LoadBitmapFileClipped("Images/Numbers/" + std::to_string(i + 1) + ".bmp", OverlayMaxWidth,
                                            OverlayMaxHeight);
            overlay.Transparent = true;
            overlay.TransparentColor = clFuchsia;
        }
    } catch (const std::bad_alloc&) {
        // Shown in the words the toolkit uses for it, not by the library's name for the type.
        overlayError = std::make_exception_ptr(std::runtime_error("Out of memory"));
    } catch (const std::exception&) {
        overlayError = std::current_exception();
    }

    for (Bitmap& tile : GameState.TileBitmaps)
        tile.SetSize(TileWidth * GameState.BoardScale, TileHeight * GameState.BoardScale);
    StartNewGame("");
    if (overlayError)
        std::rethrow_exception(overlayError);
}

void ResetBoard()
{
    for (std::size_t i = 0; i < CellCount; ++i)
        GameState.Board[i] = std::int8_t(i);
    GameState.Board[CellCount - 1] = BlankCell;
    ClearPendingCommand();
    GameState.BlankColumn = GridColumns - 1;
    GameState.BlankRow = GridRows - 1;
    GameState.MoveCount = 0;
    GameState.ElapsedSeconds = 0;
    MainWindow->SetTimerEnabled(GameWindow::tGameTimer, false);
    GameState.Solved = false;
    MainWindow->SetVictoryMessageVisible(false);
    MainWindow->SetTimerEnabled(GameWindow::tVictoryTimer, false);
    MainWindow->SetFormEnabled(true);
}

namespace {

bool Reverses(signed char letter, signed char last)
{
    return (letter == 'w' && last == 's') || (letter == 's' && last == 'w') || (letter == 'a' && last == 'd') ||
           (letter == 'd' && last == 'a');
}

void ApplyUntilBlocked(signed char letter)
{
    do
        PendingCommand.key = letter;
    while (ApplyPendingCommand() == Moved);
}

}   // namespace

bool ShuffleBoard(std::int32_t count)
{
    static constexpr signed char Letters[] = {'w', 'a', 's', 'd'};
    signed char last = NoKey;
    for (std::int32_t i = 0; i < count; ++i) {
        // Each repetition ends with exactly one slide; a reversing or blocked letter is redrawn.
        for (;;) {
            const signed char letter = Letters[RandomDraw() % 4];
            if (Reverses(letter, last))
                continue;
            PendingCommand.key = letter;
            if (ApplyPendingCommand() == Moved) {
                CheckSolved(true);
                last = letter;
                break;
            }
        }
    }

    // Drive the empty cell back to the bottom-right corner.
    if (last != 'd')
        ApplyUntilBlocked('a');
    ApplyUntilBlocked('w');
    if (last == 'd')
        ApplyUntilBlocked('a');

    ClearPendingCommand();
    GameState.MoveCount = 0;
    CheckSolved(true);
    return !GameState.Solved;
}

void StartNewGame(const std::string& path)
{
    MainWindow->SetTimerEnabled(GameWindow::tGameTimer, false);
    // A walk that passed through the solved arrangement is thrown away whole.
    do
        ResetBoard();
    while (!ShuffleBoard(ShuffleSlides));
    SelectPuzzlePicture(path);
    DrawBoard();
    MainWindow->SetTimerEnabled(GameWindow::tGameTimer, true);
}
