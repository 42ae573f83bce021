// tests/game/GameFixture.h: the fixture of the suites without a window: a fresh game state and a
// fresh FakeWindow as the main window for each test.
#pragma once

#include "FakeWindow.h"
#include "tests/support/FreshGame.h"

class GameFixture {
protected:
    FakeWindow window;

    // Called first by each test's init(): nothing of the test before survives into the next.
    void FreshGame()
    {
        FreshGameState();
        window = FakeWindow{};
        MainWindow = &window;
    }
};
