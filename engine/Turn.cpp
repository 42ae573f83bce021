// engine/Turn.cpp: turn processing, the solved test, the game clock and the victory message.
#include "engine/Turn.h"

#include "engine/Board.h"
#include "engine/GameWindow.h"
// The game's own calls go round in a circle here, and the design keeps it: ProcessTurn calls
// StartNewGame and DrawBoard, StartNewGame calls SelectPuzzlePicture and DrawBoard,
// ShuffleBoard calls CheckSolved, and SetShowNumbers calls ProcessTurn.
#include "engine/Setup.h"
#include "view/Draw.h"

#include <limits>
#include <string>

void CheckSolved(bool silent)
{
    for (std::int8_t piece = 0; piece < CellCount - 1; ++piece)
        if (GameState.Board[std::size_t(piece)] != piece)
            return;
    GameState.Solved = true;
    if (silent)
        return;
    MainWindow->SetTimerEnabled(GameWindow::tGameTimer, false);
    MainWindow->SetTimerEnabled(GameWindow::tVictoryTimer, true);
    MainWindow->SetFormEnabled(false);
}

void ProcessTurn()
{
    // After a win a turn only redraws; a pending click stays until the next new game.
    if (GameState.Solved) {
        DrawBoard();
        return;
    }
    switch (ApplyPendingCommand()) {
    case Blocked:
        DrawBoard();
        MainWindow->SetLabelText(GameWindow::Label1,
                                 MainWindow->LabelText(GameWindow::Label1) + "\nCan't slide that way!");
        return;
    case Exit:
        MainWindow->ExitProcess(1);
        return;
    case NewGame:
        StartNewGame("");
        return;
    case NoCommand:
    case Moved:
    case Unrecognized:
        // The solved test comes first, so the winning slide is drawn as the whole picture.
        CheckSolved(false);
        DrawBoard();
        return;
    }
}

void GameClockTick()
{
    if (GameState.ElapsedSeconds < std::numeric_limits<std::uint32_t>::max())
        ++GameState.ElapsedSeconds;
    MainWindow->SetLabelText(GameWindow::lblGameTimer, ElapsedTimeText());
}

void ShowVictoryMessage()
{
    MainWindow->SetTimerEnabled(GameWindow::tVictoryTimer, false);   // one box per win
    const std::string text = "You finished the puzzle with\n" + std::to_string(GameState.MoveCount) + " moves in " +
                             std::to_string(GameState.ElapsedSeconds) + " seconds!\n\n" +
                             "Select New Game from the\nmenu to play again.";
    MainWindow->ShowMessageBox(text, "Congratulations!");
    MainWindow->SetFormEnabled(true);
    MainWindow->SetVictoryMessageVisible(true);
}
