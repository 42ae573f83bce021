// tests/game/EngineTests.cpp: the slide rules, turns, the end of a game, the random generator
// and the shuffle, all without a window.
#include "AllocationProbe.h"
#include "GameFixture.h"
#include "TestSupport.h"
#include "tests/support/BitmapFiles.h"
#include "tests/support/InFolder.h"

#include "engine/Board.h"
#include "engine/Random.h"
#include "engine/RandomState.h"
#include "engine/Setup.h"
#include "view/Draw.h"
#include "engine/Turn.h"

#include <QTemporaryDir>
#include <QTest>

#include <set>

Q_DECLARE_METATYPE(CommandResult)

class EngineTests : public QObject, private GameFixture {
    Q_OBJECT

    // A fresh game, with the labels and bitmaps the set-up would make, on the board ResetBoard sets.
    void Reset()
    {
        FreshGame();
        GameState.TileLabels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        GameState.GridBitmap.SetSize(BoardWidth, BoardHeight);
        for (Bitmap& tile : GameState.TileBitmaps)
            tile.SetSize(TileWidth, TileHeight);
        ResetBoard();
    }

private slots:
    void init() { Reset(); }

    void cellsCompareAsBytes()
    {
        // A blank cell read through the signed type still matches its constant and 255 as a byte.
        GameState.Board[8] = static_cast<std::int8_t>(255);
        QVERIFY(GameState.Board[8] == BlankCell);
        QCOMPARE(static_cast<std::uint8_t>(BlankCell), std::uint8_t(255));
        QCOMPARE(int(BlankCell), -1);
        QCOMPARE(int(NoKey), -1);
    }

    void randomFirstDrawsAfterSeed_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QList<int>>("draws");
        // Seeding consumes the generator's first value: seed 0 would first give 0 * 22695477 + 1 >> 16 = 0.
        QTest::newRow("0") << 0u << QList<int>{346, 130, 10982, 1090};
        QTest::newRow("1") << 1u << QList<int>{130, 10982, 1090, 11656};
        QTest::newRow("large") << 1765432109u << QList<int>{1990, 28538, 23122, 30513};
    }
    void randomFirstDrawsAfterSeed()
    {
        QFETCH(quint32, seed);
        QFETCH(QList<int>, draws);
        SeedRandom(seed);
        for (int expected : draws)
            QCOMPARE(RandomDraw(), expected);
    }

    void keyCommandsFromSolvedBoard_data()
    {
        QTest::addColumn<char>("key");
        QTest::addColumn<CommandResult>("result");
        QTest::addColumn<QString>("board");
        const QString solved = "1 2 3 / 4 5 6 / 7 8 _";
        QTest::newRow("W blocked on the bottom row") << 'W' << Blocked << solved;
        QTest::newRow("w") << 'w' << Blocked << solved;
        QTest::newRow("A blocked in the right column") << 'A' << Blocked << solved;
        QTest::newRow("a") << 'a' << Blocked << solved;
        QTest::newRow("S slides 6 down") << 'S' << Moved << "1 2 3 / 4 5 _ / 7 8 6";
        QTest::newRow("s") << 's' << Moved << "1 2 3 / 4 5 _ / 7 8 6";
        QTest::newRow("D slides 8 right") << 'D' << Moved << "1 2 3 / 4 5 6 / 7 _ 8";
        QTest::newRow("d") << 'd' << Moved << "1 2 3 / 4 5 6 / 7 _ 8";
        QTest::newRow("N") << 'N' << NewGame << solved;
        QTest::newRow("n") << 'n' << NewGame << solved;
        QTest::newRow("X") << 'X' << Exit << solved;
        QTest::newRow("x") << 'x' << Exit << solved;
        QTest::newRow("q") << 'q' << Unrecognized << solved;
        QTest::newRow("nothing pending") << char(NoKey) << NoCommand << solved;
    }
    void keyCommandsFromSolvedBoard()
    {
        QFETCH(char, key);
        QFETCH(CommandResult, result);
        QFETCH(QString, board);
        PendingCommand.key = static_cast<signed char>(key);
        // The key handler on its own answers alike, but has no "nothing pending": to it all bits
        // set is a key it does not know.
        const GAMESTATE start = GameState;
        QCOMPARE(ApplyKeyCommand(), result == NoCommand ? Unrecognized : result);
        GameState = start;
        QCOMPARE(ApplyPendingCommand(), result);
        QCOMPARE(BoardText(), board);
        QCOMPARE(GameState.MoveCount, result == Moved ? 1u : 0u);
        QVERIFY(PendingCommandEmpty());
        const std::int32_t blank = CellIndex(GameState.BlankColumn, GameState.BlankRow);
        QCOMPARE(GameState.Board[std::size_t(blank)], BlankCell);
    }

    // Each row: the board before, a letter pending beside the click or none, the cell clicked,
    // and what the command gives.
    void clicks_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<char>("key");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<CommandResult>("result");
        QTest::addColumn<QString>("board");
        const char none = char(NoKey);
        // 1 2 3        the empty cell in the middle; every cell clicked once:
        // 4 _ 5        the four neighbours slide, the rest are refused
        // 7 8 6
        const QString middle = "1 2 3 / 4 _ 5 / 7 8 6";
        QTest::newRow("top-left, diagonal") << middle << none << 0 << 0 << Blocked << middle;
        QTest::newRow("above") << middle << none << 1 << 0 << Moved << "1 _ 3 / 4 2 5 / 7 8 6";
        QTest::newRow("top-right, diagonal") << middle << none << 2 << 0 << Blocked << middle;
        QTest::newRow("left") << middle << none << 0 << 1 << Moved << "1 2 3 / _ 4 5 / 7 8 6";
        QTest::newRow("the empty cell") << middle << none << 1 << 1 << Blocked << middle;
        QTest::newRow("right") << middle << none << 2 << 1 << Moved << "1 2 3 / 4 5 _ / 7 8 6";
        QTest::newRow("bottom-left, diagonal") << middle << none << 0 << 2 << Blocked << middle;
        QTest::newRow("below") << middle << none << 1 << 2 << Moved << "1 2 3 / 4 8 5 / 7 _ 6";
        QTest::newRow("bottom-right, diagonal") << middle << none << 2 << 2 << Blocked << middle;
        // Cells two away in the empty cell's row and column are refused, not pushed.
        const QString solved = "1 2 3 / 4 5 6 / 7 8 _";
        QTest::newRow("two away in the row") << solved << none << 0 << 2 << Blocked << solved;
        QTest::newRow("two away in the column") << solved << none << 2 << 0 << Blocked << solved;
        // A click slides as the letter does: the board is the one S gives in keyCommandsFromSolvedBoard.
        QTest::newRow("above the empty cell, as S") << solved << none << 2 << 1 << Moved << "1 2 3 / 4 5 _ / 7 8 6";
        // A click wins over a letter: the click's slide, not D's.
        QTest::newRow("click with D pending") << solved << 'd' << 2 << 1 << Moved << "1 2 3 / 4 5 _ / 7 8 6";
    }
    void clicks()
    {
        QFETCH(QString, start);
        QFETCH(char, key);
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(CommandResult, result);
        QFETCH(QString, board);
        SetBoard(start.toStdString());
        PendingCommand.key = static_cast<signed char>(key);
        PendingCommand.column = column;
        PendingCommand.row = row;
        QCOMPARE(ApplyPendingCommand(), result);
        QCOMPARE(BoardText(), board);
        QCOMPARE(GameState.MoveCount, result == Moved ? 1u : 0u);
        QVERIFY(PendingCommandEmpty());
        if (result == Moved) {
            QCOMPARE(GameState.BlankColumn, column);
            QCOMPARE(GameState.BlankRow, row);
        }
    }

    void recordClick_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::newRow("origin") << 0 << 0 << 0 << 0;
        QTest::newRow("last pixel of the first cell") << 106 << 79 << 0 << 0;
        QTest::newRow("x = 107 is column 1") << 107 << 0 << 1 << 0;
        QTest::newRow("y = 80 is row 1") << 0 << 80 << 0 << 1;
        QTest::newRow("319, 239") << 319 << 239 << 2 << 2;
        QTest::newRow("x = 320 records nothing") << 320 << 10 << -1 << -1;
        QTest::newRow("y = 240 records nothing") << 10 << 240 << -1 << -1;
    }
    void recordClick()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, column);
        QFETCH(int, row);
        PendingCommand.key = 'w';
        RecordClick(x, y);
        QCOMPARE(PendingCommand.column, column);
        QCOMPARE(PendingCommand.row, row);
        QCOMPARE(PendingCommand.key, static_cast<signed char>('w'));   // the letter is left alone
    }

    void blockedTurnAppendsOneLine()
    {
        RecordClick(0, 0);
        ProcessTurn();
        const QString text = QString::fromStdString(window.labels[GameWindow::Label1]);
        QVERIFY(text.endsWith("x = Exit Program\n\nCan't slide that way!"));
        QCOMPARE(text.count("Can't slide that way!"), 1);
        QCOMPARE(GameState.MoveCount, 0u);
        ProcessTurn();   // the next redraw replaces the whole text
        QVERIFY(!QString::fromStdString(window.labels[GameWindow::Label1]).contains("Can't"));
    }

    void turnWithNothingPendingRedraws()
    {
        SetBoard("1 2 3 4 5 6 7 _ 8");
        const int before = window.boardAssignments;
        RecordClick(320, 0);
        ProcessTurn();
        QCOMPARE(window.boardAssignments, before + 1);
        QCOMPARE(BoardText(), QString("1 2 3 / 4 5 6 / 7 _ 8"));
        QVERIFY(!GameState.Solved);
    }

    void exitLetterEndsWithStatusOne()
    {
        PendingCommand.key = 'X';
        try {
            ProcessTurn();
            QFAIL("the process did not end");
        } catch (const ProcessExit& exit) {
            QCOMPARE(exit.status, 1);
        }
    }

    void newGameLetterStartsANewGame()
    {
        SeedRandom(7);
        GameState.MoveCount = 9;
        PendingCommand.key = 'n';
        ProcessTurn();
        QVERIFY(!GameState.Solved);
        QCOMPARE(GameState.MoveCount, 0u);
        QCOMPARE(GameState.Board[8], BlankCell);
        QVERIFY(window.gameTimer);
    }

    void winningSlideEndsTheGame()
    {
        SetBoard("1 2 3 4 5 6 7 _ 8");
        window.gameTimer = true;
        RecordClick(300, 200);   // the 8 slides left into place
        ProcessTurn();
        QVERIFY(GameState.Solved);
        QCOMPARE(GameState.MoveCount, 1u);
        QVERIFY(!window.gameTimer);
        QVERIFY(window.victoryTimer);
        QVERIFY(!window.enabled);
        QVERIFY(!window.bannerVisible);
        QVERIFY(QString::fromStdString(window.labels[GameWindow::Label1])
                    .startsWith(" 1 2 3\n 4 5 6\n 7 8 9\n\nYou solved"));

        // A press after the win only redraws and stays pending.
        const int before = window.boardAssignments;
        RecordClick(0, 0);
        ProcessTurn();
        QCOMPARE(window.boardAssignments, before + 1);
        QCOMPARE(GameState.MoveCount, 1u);
        QCOMPARE(PendingCommand.column, 0);

        GameState.ElapsedSeconds = 95;
        GameState.MoveCount = 37;
        ShowVictoryMessage();
        QCOMPARE(window.messages,
                 std::vector<std::string>{"Congratulations!|You finished the puzzle with\n37 moves in 95 "
                                          "seconds!\n\nSelect New Game from the\nmenu to play again."});
        QCOMPARE(window.enabledDuringBox, std::vector<bool>{false});
        QVERIFY(!window.victoryTimer);
        QVERIFY(window.enabled);
        QVERIFY(window.bannerVisible);

        // A new game ends every phase of the win; a recorded click does not survive it.
        StartNewGame("");
        QVERIFY(!GameState.Solved);
        QVERIFY(!window.bannerVisible);
        QVERIFY(window.gameTimer);
        QVERIFY(PendingCommandEmpty());
    }

    // A new game can come in any phase: from a won game with its banner up, time and moves
    // counted and a click pending, ResetBoard leaves the solved board and nothing of that game.
    void resetBoardEndsAWonGame()
    {
        SetBoard("4 1 2 5 _ 3 7 8 6");
        RecordClick(0, 0);
        PendingCommand.key = 'w';
        GameState.MoveCount = 37;
        GameState.ElapsedSeconds = 95;
        GameState.Solved = true;
        GameState.ShowNumbers = true;
        GameState.CurrentPicturePath = "Images/won.bmp";
        window.victoryTimer = window.bannerVisible = true;
        window.enabled = false;
        window.labels[GameWindow::lblMoves] = "Moves: 37";
        const auto labels = window.labels;
        const int draws = window.boardAssignments;

        ResetBoard();
        QCOMPARE(BoardText(), QString("1 2 3 / 4 5 6 / 7 8 _"));
        QCOMPARE(GameState.BlankColumn, 2);
        QCOMPARE(GameState.BlankRow, 2);
        QVERIFY(PendingCommandEmpty());
        QCOMPARE(GameState.MoveCount, 0u);
        QCOMPARE(GameState.ElapsedSeconds, 0u);
        QVERIFY(!GameState.Solved);
        QVERIFY(!window.gameTimer);
        QVERIFY(!window.victoryTimer);
        QVERIFY(!window.bannerVisible);
        QVERIFY(window.enabled);
        // It does not redraw, and leaves the switches, the picture and the texts alone.
        QVERIFY(GameState.ShowNumbers);
        QCOMPARE(GameState.CurrentPicturePath, std::string("Images/won.bmp"));
        QCOMPARE(window.labels, labels);
        QCOMPARE(window.boardAssignments, draws);
    }

    void checkSolved()
    {
        window.gameTimer = true;
        CheckSolved(true);   // silent: state only
        QVERIFY(GameState.Solved);
        QVERIFY(window.gameTimer);
        QVERIFY(!window.victoryTimer);
        QVERIFY(window.enabled);
        SetBoard("1 2 3 4 5 6 7 _ 8");
        CheckSolved(false);   // never clears
        QVERIFY(GameState.Solved);
        QVERIFY(window.gameTimer);
    }

    void clockTick_data()
    {
        QTest::addColumn<quint32>("before");
        QTest::addColumn<quint32>("after");
        QTest::newRow("first second") << 0u << 1u;
        QTest::newRow("above the signed range") << 2147483647u << 2147483648u;
        QTest::newRow("saturates") << 4294967295u << 4294967295u;
    }
    void clockTick()
    {
        QFETCH(quint32, before);
        QFETCH(quint32, after);
        GameState.ElapsedSeconds = before;
        const int draws = window.boardAssignments;
        GameClockTick();
        QCOMPARE(GameState.ElapsedSeconds, after);
        QCOMPARE(window.labels[GameWindow::lblGameTimer], "Time Elapsed: " + std::to_string(after) + " seconds");
        QCOMPARE(window.boardAssignments, draws);   // a tick does not redraw the board
    }

    // Each row: the letters the generator offers, in order, and the board that ShuffleBoard(2)
    // leaves. Refused letters (reversals, blocked slides) do not count towards the two.
    void shuffleByHand_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("board");
        QTest::addColumn<bool>("scrambled");
        // s: 6 down; d: 5 right; last is d, so the drive applies w (8 up) before a (6 left).
        QTest::newRow("s d") << "sd"
                             << "1 2 3 / 4 8 5 / 7 6 _" << true;
        // d: 8 right; s: 5 down; last is s, so a (6 left) comes before w (8 up).
        QTest::newRow("d s") << "ds"
                             << "1 2 3 / 4 6 8 / 7 5 _" << true;
        QTest::newRow("w after s is refused") << "swd"
                                              << "1 2 3 / 4 8 5 / 7 6 _" << true;
        QTest::newRow("blocked w and a are redrawn") << "wasd"
                                                     << "1 2 3 / 4 8 5 / 7 6 _" << true;
        // Two slides that leave the empty cell in its column are driven straight back.
        QTest::newRow("s s") << "ss"
                             << "1 2 3 / 4 5 6 / 7 8 _" << false;
    }
    void shuffleByHand()
    {
        QFETCH(QString, letters);
        QFETCH(QString, board);
        QFETCH(bool, scrambled);
        const std::uint32_t seed = SeedOffering(letters);
        SeedRandom(seed);
        QCOMPARE(ShuffleBoard(2), scrambled);
        QCOMPARE(BoardText(), board);
        QCOMPARE(GameState.MoveCount, 0u);
        QVERIFY(PendingCommandEmpty());
        QCOMPARE(GameState.BlankColumn, 2);
        QCOMPARE(GameState.BlankRow, 2);
    }

    void shortShufflesEndSolved()
    {
        for (int count : {0, 1})
            for (std::uint32_t seed = 0; seed < 50; ++seed) {
                Reset();
                SeedRandom(seed);
                QVERIFY(!ShuffleBoard(count));
                QCOMPARE(BoardText(), QString("1 2 3 / 4 5 6 / 7 8 _"));
                QVERIFY(GameState.Solved);
            }
    }

    // Replays ShuffleBoard(50) for many seeds against a walk written independently here:
    // the walk never undoes its previous slide, refuses slides off the board, and is drawn
    // back to the corner in the required order. The seeds include walks that pass through
    // the solved arrangement and end scrambled, which must report false.
    void shuffleMatchesAnIndependentWalk()
    {
        int passedThroughSolved = 0;
        int endedWithD = 0;
        for (std::uint32_t seed = 0; seed < 30000; ++seed) {
            const Walk expected = ReferenceWalk(seed);
            Reset();
            SeedRandom(seed);
            const bool scrambled = ShuffleBoard(ShuffleSlides);
            QCOMPARE(BoardText(), expected.board);
            QCOMPARE(scrambled, !expected.passedSolved && expected.board != "1 2 3 / 4 5 6 / 7 8 _");
            QCOMPARE(RandomState(), expected.state);
            if (expected.passedSolved && expected.board != "1 2 3 / 4 5 6 / 7 8 _")
                ++passedThroughSolved;
            endedWithD += expected.last == 'd';
        }
        QVERIFY(passedThroughSolved > 0);
        QVERIFY(endedWithD > 0);
    }

    void newGameReplaysFromSeed()
    {
        std::vector<QString> first;
        SeedRandom(12345);
        for (int i = 0; i < 5; ++i) {
            StartNewGame("");
            first.push_back(BoardText());
            QCOMPARE(GameState.Board[8], BlankCell);
            QVERIFY(!GameState.Solved);
            QCOMPARE(GameState.MoveCount, 0u);
            QCOMPARE(GameState.ElapsedSeconds, 0u);
            QVERIFY(PendingCommandEmpty());
            QVERIFY(window.gameTimer);
            QVERIFY(!window.victoryTimer);
            std::multiset<int> pieces(GameState.Board.begin(), GameState.Board.end());
            QCOMPARE(pieces, (std::multiset<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7}));
        }
        SeedRandom(12345);
        for (const QString& board : first) {
            StartNewGame("");
            QCOMPARE(BoardText(), board);
        }
        QVERIFY(std::set<QString>(first.begin(), first.end()).size() > 1);
    }

    void newGameRestartsTheClock()
    {
        const int starts = window.gameTimerStarts;
        StartNewGame("");   // the clock was on: it is switched off, then on again, a fresh second
        QCOMPARE(window.gameTimerStarts, starts + 1);
    }

    void setUpLoadsOverlaysAndStartsAGame()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("Images/Numbers"));
        for (int i = 1; i <= 9; ++i)
            WriteFile(dir.filePath("Images/Numbers/%1.bmp").arg(i).toStdString(),
                      Bmp24(SolidBitmap(i, 3, RGB(std::uint8_t(i), 0, 0))));
        const InFolder inside(QFile::encodeName(dir.path()).toStdString());
        QVERIFY(inside.Entered());
        FreshGame();
        InitializeGame();

        QCOMPARE(GameState.TileLabels[8], std::uint8_t(9));
        QVERIFY(!GameState.ShowNumbers);
        QCOMPARE(GameState.GridBitmap.Width, 321);
        QCOMPARE(GameState.GridBitmap.Height, 240);
        for (std::size_t i = 0; i < 9; ++i) {
            QCOMPARE(GameState.NumberBitmaps[i].Width, int(i + 1));
            QVERIFY(GameState.NumberBitmaps[i].Transparent);
            QCOMPARE(GameState.NumberBitmaps[i].TransparentColor, clFuchsia);
            QCOMPARE(GameState.TileBitmaps[i].Width, TileWidth);
            QCOMPARE(GameState.TileBitmaps[i].Pixel(50, 40), clWhite);
        }
        QVERIFY(!GameState.Solved);
        QVERIFY(window.gameTimer);
        QCOMPARE(window.labels[GameWindow::lblMoves], std::string("Moves: 0"));
    }

    // A scale given before the set-up is the one the set-up makes the board at.
    void setUpAtTheScaleGivenBefore()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("Images/Numbers"));
        for (int i = 1; i <= 9; ++i)
            WriteFile(dir.filePath("Images/Numbers/%1.bmp").arg(i).toStdString(), Bmp24(SolidBitmap(4, 4, clWhite)));
        const InFolder inside(QFile::encodeName(dir.path()).toStdString());
        QVERIFY(inside.Entered());
        FreshGame();
        SetBoardScale(2);
        InitializeGame();
        QCOMPARE(GameState.GridBitmap.Width, 642);
        QCOMPARE(GameState.GridBitmap.Height, 480);
        QCOMPARE(GameState.TileBitmaps[8].Width, 214);
        QCOMPARE(GameState.TileBitmaps[8].Height, 160);
        QCOMPARE(window.boardPicture.Width, 642);
    }

    // A missing or unreadable overlay, or memory running out while one loads, stops the loading
    // at that file with the error the player sees, but the game is still set up and played
    // without it. An overlay claiming a huge size is read as the corner that can show.
    void setUpWithAFailingOverlay_data()
    {
        QTest::addColumn<QByteArray>("third");      // what stands as 3.bmp; nothing when null
        QTest::addColumn<qulonglong>("failFrom");   // the allocation size that fails once; 0 for none
        QTest::addColumn<QString>("error");
        QTest::addColumn<QSize>("thirdSize");
        const auto bytes = [](const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); };
        QTest::newRow("3.bmp missing") << QByteArray() << 0ull << "Cannot open file Images/Numbers/3.bmp"
                                       << QSize(0, 0);
        QTest::newRow("3.bmp not a bitmap")
            << QByteArray("text\n") << 0ull << "Bitmap image is not valid" << QSize(0, 0);
        // The 360 KB file is read whole, the first allocation of the set-up beyond the board's 308 KB.
        QTest::newRow("memory runs out reading 3.bmp")
            << bytes(Bmp24(SolidBitmap(400, 300, clWhite))) << qulonglong(320 * 1024) << "Out of memory" << QSize(0, 0);
        QTest::newRow("3.bmp claiming 20000 x 12500")
            << bytes(Rle8Claiming(20000, 12500, RGB(0, 0, 3))) << 0ull << QString() << QSize(319, 238);
    }
    void setUpWithAFailingOverlay()
    {
        QFETCH(QByteArray, third);
        QFETCH(qulonglong, failFrom);
        QFETCH(QString, error);
        QFETCH(QSize, thirdSize);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("Images/Numbers"));
        for (int i = 1; i <= 9; ++i)
            if (i != 3)
                WriteFile(dir.filePath("Images/Numbers/%1.bmp").arg(i).toStdString(),
                          Bmp24(SolidBitmap(4, 4, clWhite)));
        if (!third.isNull())
            WriteFile(dir.filePath("Images/Numbers/3.bmp").toStdString(), third.toStdString());
        WriteFile(dir.filePath("Images/board.bmp").toStdString(),
                  Bmp24(SolidBitmap(BoardWidth, BoardHeight, RGB(0, 0, 200))));
        const InFolder inside(QFile::encodeName(dir.path()).toStdString());
        QVERIFY(inside.Entered());
        FreshGame();
        QString seen;
        probe::failed = false;
        probe::failFrom = std::size_t(failFrom);
        try {
            InitializeGame();
        } catch (const std::exception& e) {
            seen = e.what();
        }
        probe::failFrom = 0;
        QCOMPARE(seen, error);
        QCOMPARE(probe::failed.load(), failFrom != 0);
        QVERIFY(!GameState.NumberBitmaps[1].Empty());
        QCOMPARE(QSize(GameState.NumberBitmaps[2].Width, GameState.NumberBitmaps[2].Height), thirdSize);
        // The ones after a failing file are not loaded either.
        QCOMPARE(GameState.NumberBitmaps[3].Empty(), !error.isEmpty());
        // The first game was set up and shows the folder's picture.
        QCOMPARE(GameState.TileBitmaps[0].Width, TileWidth);
        QCOMPARE(GameState.TileBitmaps[0].Pixel(50, 40), RGB(0, 0, 200));
        QCOMPARE(GameState.Board[8], BlankCell);
        QVERIFY(!GameState.Solved);
        QVERIFY(window.gameTimer);
    }

private:
    // The first seed whose draws, taken modulo 4, offer these letters in order.
    static std::uint32_t SeedOffering(const QString& letters)
    {
        for (std::uint32_t seed = 0;; ++seed) {
            SeedRandom(seed);
            bool match = true;
            for (QChar letter : letters)
                match = match && QString("wasd").indexOf(letter) == RandomDraw() % 4;
            if (match)
                return seed;
        }
    }

    struct Walk {
        QString board;
        bool passedSolved = false;
        char last = 0;
        std::uint32_t state = 0;
    };

    static Walk ReferenceWalk(std::uint32_t seed)
    {
        // The generator, again, from its definition.
        std::uint32_t state = seed * 22695477u + 1u;
        auto draw = [&state] {
            state = state * 22695477u + 1u;
            return int((state >> 16) & 32767u);
        };
        int grid[3][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, -1}};
        int er = 2, ec = 2;
        // For each letter, where the piece that slides into the empty cell stands.
        auto slide = [&](char letter) {
            int dr = letter == 'w' ? 1 : letter == 's' ? -1 : 0;
            int dc = letter == 'a' ? 1 : letter == 'd' ? -1 : 0;
            const int r = er + dr, c = ec + dc;
            if (r < 0 || r > 2 || c < 0 || c > 2)
                return false;
            grid[er][ec] = grid[r][c];
            grid[r][c] = -1;
            er = r;
            ec = c;
            return true;
        };
        auto solved = [&] {
            for (int p = 0; p < 8; ++p)
                if (grid[p / 3][p % 3] != p)
                    return false;
            return true;
        };
        const std::map<char, char> reverse{{'w', 's'}, {'s', 'w'}, {'a', 'd'}, {'d', 'a'}};
        Walk walk;
        for (int moved = 0; moved < 50;) {
            const char letter = "wasd"[draw() % 4];
            if (walk.last && reverse.at(walk.last) == letter)
                continue;
            if (slide(letter)) {
                walk.passedSolved = walk.passedSolved || solved();
                walk.last = letter;
                ++moved;
            }
        }
        const char order[2] = {walk.last == 'd' ? 'w' : 'a', walk.last == 'd' ? 'a' : 'w'};
        for (char letter : order)
            while (slide(letter)) {}
        QStringList cells;
        for (int i = 0; i < 9; ++i)
            cells << (grid[i / 3][i % 3] < 0 ? QString("_") : QString::number(grid[i / 3][i % 3] + 1));
        walk.board = cells.mid(0, 3).join(' ') + " / " + cells.mid(3, 3).join(' ') + " / " + cells.mid(6, 3).join(' ');
        walk.state = state;
        return walk;
    }
};

QTEST_GUILESS_MAIN(EngineTests)
#include "EngineTests.moc"
