// tests/game/TestSupport.h: boards drawn as text and pictures compared in a Qt test.
#pragma once

#include "pictures/readers/Bitmap.h"
#include "engine/Board.h"
#include "tests/support/Boards.h"

#include <QString>

#include <string>

// "1 2 3 / 4 5 6 / 7 8 _": pieces as their labels (piece p is p + 1), "_" for the empty cell.
inline QString BoardText()
{
    QString text;
    for (int i = 0; i < CellCount; ++i) {
        if (i > 0)
            text += i % 3 == 0 ? " / " : " ";
        const std::int8_t cell = GameState.Board[std::size_t(i)];
        text += cell == BlankCell ? QString("_") : QString::number(cell + 1);
    }
    return text;
}

inline void SetBoard(const std::string& text)
{
    int i = 0;
    for (char ch : text) {
        if (ch == '_') {
            GameState.Board[std::size_t(i)] = BlankCell;
            GameState.BlankColumn = i % 3;
            GameState.BlankRow = i / 3;
            ++i;
        } else if (ch >= '1' && ch <= '8') {
            GameState.Board[std::size_t(i++)] = std::int8_t(ch - '1');
        }
    }
}

// Fails the Qt test, naming the first pixel that differs, unless the pictures match pixel for
// pixel. The test file includes <QTest>.
#define COMPARE_PICTURES(actual, expected)                                                                             \
    do {                                                                                                               \
        const std::string difference = PictureDifference(actual, expected);                                            \
        QVERIFY2(difference.empty(), difference.c_str());                                                              \
    } while (false)
