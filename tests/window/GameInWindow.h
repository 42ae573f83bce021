// tests/window/GameInWindow.h: the game inside the one real main window of a test process,
// started afresh for each test the way the suites without a window start theirs.
#pragma once

#include "Main/Main.h"
#include "app/Controls.h"
#include "tests/support/FreshGame.h"

// The tile numbers switched off as a player does it, the state as the program loads it with
// nothing pending, then the window's own creation event again: the set-up at the screen's
// pixels and a first game.
inline void FreshGameInWindow()
{
    if (frmMain->chkShowNumbers->Checked())
        frmMain->chkShowNumbers->SetChecked(false);
    FreshGameState();
    MainWindow = frmMain;
    frmMain->FormCreate();
}
