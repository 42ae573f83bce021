// tests/game/ViewTests.cpp: the composed board picture, pixel for pixel, the text view and the
// tile-number switches.
#include "FakeWindow.h"
#include "TestSupport.h"

#include "engine/Board.h"
#include "engine/Setup.h"
#include "engine/Turn.h"
#include "view/Draw.h"

#include <QTest>

namespace {

// Every pixel of a tile tells which piece and which pixel of it it is.
Colour TilePixel(int piece, int x, int y)
{
    return RGB(std::uint8_t(piece * 25 + 10), std::uint8_t(x), std::uint8_t(y));
}

// A 6 x 5 overlay: a frame of its own colour around magenta, so both the drawn and the
// left-out pixels can be seen.
Colour OverlayPixel(int piece, int x, int y)
{
    const bool frame = x == 0 || y == 0 || x == 5 || y == 4;
    return frame ? RGB(0, 0, std::uint8_t(piece * 25 + 10)) : clFuchsia;
}

} // namespace

class ViewTests : public QObject {
    Q_OBJECT

    FakeWindow window;

    // The board picture expected from GameState, worked out pixel by pixel, at scale device
    // pixels per board pixel: tile pixels are device pixels, and an overlay pixel covers a
    // scale x scale block, two board pixels in from its cell's corner.
    static Colour Expected(int x, int y, bool overlays, int scale = 1, int tileScale = 1)
    {
        const int c = x / (TileWidth * scale), r = y / (TileHeight * scale);
        const int tx = x % (TileWidth * scale), ty = y % (TileHeight * scale);
        // Tiles made at tileScale and sampled to scale, when the two differ.
        const int sx = tx * tileScale / scale, sy = ty * tileScale / scale;
        if (GameState.Solved)
            return TilePixel(r * 3 + c, sx, sy);
        const std::int8_t piece = GameState.Board[std::size_t(r * 3 + c)];
        if (piece == BlankCell)
            return clWhite;
        const int ox = tx / scale - 2, oy = ty / scale - 2;
        if (overlays && ox >= 0 && ox < 6 && oy >= 0 && oy < 5 && OverlayPixel(piece, ox, oy) != clFuchsia)
            return OverlayPixel(piece, ox, oy);
        return TilePixel(piece, sx, sy);
    }

    static void CompareBoardPicture(const Bitmap& picture, bool overlays, int scale = 1, int tileScale = 1)
    {
        QCOMPARE(picture.Width, 321 * scale);
        QCOMPARE(picture.Height, 240 * scale);
        for (int y = 0; y < picture.Height; ++y)
            for (int x = 0; x < picture.Width; ++x)
                if (picture.Pixel(x, y) != Expected(x, y, overlays, scale, tileScale))
                    QFAIL(qPrintable(QString("pixel (%1, %2) is %3, expected %4").arg(x).arg(y)
                                         .arg(picture.Pixel(x, y), 8, 16)
                                         .arg(Expected(x, y, overlays, scale, tileScale), 8, 16)));
    }

    // Tiles at scale device pixels per board pixel, each pixel telling its piece and place.
    static void MakeTiles(int scale)
    {
        for (int p = 0; p < 9; ++p) {
            Bitmap& tile = GameState.TileBitmaps[std::size_t(p)];
            tile.SetSize(TileWidth * scale, TileHeight * scale);
            for (int y = 0; y < tile.Height; ++y)
                for (int x = 0; x < tile.Width; ++x)
                    tile.Row(y)[x] = TilePixel(p, x, y);
        }
    }

    QString Text() const { return QString::fromStdString(window.labels.at(GameWindow::Label1)); }

private slots:
    void init()
    {
        window = FakeWindow{};
        MainWindow = &window;
        GameState = GAMESTATE{};
        GameState.TileLabels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        GameState.GridBitmap.SetSize(BoardWidth, BoardHeight);
        MakeTiles(1);
        for (int p = 0; p < 9; ++p) {
            Bitmap& overlay = GameState.NumberBitmaps[std::size_t(p)];
            overlay.SetSize(6, 5);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x)
                    overlay.Row(y)[x] = OverlayPixel(p, x, y);
            overlay.Transparent = true;
        }
        ResetBoard();
    }

    void tilesInTheirCellsAndAWhiteEmptyCell()
    {
        SetBoard("4 1 2 5 _ 3 7 8 6");
        DrawBoard();
        CompareBoardPicture(window.boardPicture, false);
        QCOMPARE(Text(), QString(" 4 1 2\n 5 _ 3\n 7 8 6\n\n"
                                 "W = Slide tile up\nA = Slide tile left\nS = Slide tile down\nD = Slide tile right\nx = Exit Program\n"));
    }

    void overlaysLeaveOutMagenta()
    {
        SetBoard("4 1 2 5 _ 3 7 8 6");
        GameState.ShowNumbers = true;
        DrawBoard();
        CompareBoardPicture(window.boardPicture, true);
    }

    void everyCellIsRepaintedOnEveryDraw()
    {
        GameState.ShowNumbers = true;
        SetBoard("4 1 2 5 _ 3 7 8 6");
        DrawBoard();
        GameState.ShowNumbers = false;
        SetBoard("1 2 3 4 5 6 7 _ 8");
        DrawBoard();
        CompareBoardPicture(window.boardPicture, false);
    }

    void solvedPictureIsWholeWithoutOverlays()
    {
        GameState.ShowNumbers = true;
        GameState.Solved = true;
        GameState.MoveCount = 37;
        DrawBoard();
        CompareBoardPicture(window.boardPicture, false);
        QCOMPARE(Text(), QString(" 1 2 3\n 4 5 6\n 7 8 9\n\nYou solved the puzzle in 37 moves!\n\nN = New Game\nx = Exit Program"));
    }

    // At two device pixels per board pixel the cells, the empty cell and the overlays all
    // double; the tiles' own pixels are drawn one for one.
    void boardAtTwiceTheScale_data()
    {
        QTest::addColumn<bool>("solved");
        QTest::addColumn<bool>("overlays");
        QTest::newRow("playing") << false << false;
        QTest::newRow("playing with overlays") << false << true;
        QTest::newRow("solved, overlays switched on") << true << true;
    }
    void boardAtTwiceTheScale()
    {
        QFETCH(bool, solved);
        QFETCH(bool, overlays);
        GameState.BoardScale = 2;
        GameState.GridBitmap.SetSize(642, 480);
        MakeTiles(2);
        SetBoard("4 1 2 5 _ 3 7 8 6");
        GameState.Solved = solved;
        GameState.ShowNumbers = overlays;
        DrawBoard();
        CompareBoardPicture(window.boardPicture, overlays && !solved, 2, 2);
    }

    // A change of scale remakes the board picture and nothing else; tiles that cannot be read
    // again from a picture are sampled from the ones there are.
    void changingTheScaleRedrawsOnlyThePicture()
    {
        SetBoard("4 1 2 5 _ 3 7 8 6");
        GameState.ShowNumbers = true;
        GameState.MoveCount = 12;
        DrawBoard();
        window.labels[GameWindow::Label1] += "\nCan't slide that way!";
        const auto labels = window.labels;
        const int draws = window.boardAssignments;

        SetBoardScale(2);
        QCOMPARE(GameState.BoardScale, 2);
        QCOMPARE(window.boardAssignments, draws + 1);
        CompareBoardPicture(window.boardPicture, true, 2, 1);
        QCOMPARE(GameState.TileBitmaps[8].Width, 214);   // the piece taken out follows too
        QVERIFY(window.labels == labels);
        QCOMPARE(GameState.MoveCount, 12u);

        SetBoardScale(2);   // no change, no redraw
        QCOMPARE(window.boardAssignments, draws + 1);

        SetBoardScale(1);
        CompareBoardPicture(window.boardPicture, true);

        GameState.Solved = true;
        SetBoardScale(3);
        CompareBoardPicture(window.boardPicture, false, 3, 1);
    }

    void scaleIsKeptWithinItsRange()
    {
        SetBoardScale(0);
        QCOMPARE(GameState.BoardScale, 1);
        SetBoardScale(1000);
        QCOMPARE(GameState.BoardScale, MaxBoardScale);
        QCOMPARE(GameState.GridBitmap.Width, 321 * MaxBoardScale);
    }

    void scoreLabels_data()
    {
        QTest::addColumn<quint32>("moves");
        QTest::addColumn<quint32>("seconds");
        QTest::addColumn<QString>("movesText");
        QTest::addColumn<QString>("timeText");
        QTest::newRow("one") << 1u << 1u << "Moves: 1" << "Time Elapsed: 1 seconds";
        QTest::newRow("beyond the signed range") << 3000000000u << 4294967295u << "Moves: 3000000000"
                                                 << "Time Elapsed: 4294967295 seconds";
    }
    void scoreLabels()
    {
        QFETCH(quint32, moves);
        QFETCH(quint32, seconds);
        QFETCH(QString, movesText);
        QFETCH(QString, timeText);
        GameState.MoveCount = moves;
        GameState.ElapsedSeconds = seconds;
        for (bool solved : {false, true}) {
            GameState.Solved = solved;
            window.labels[GameWindow::lblMoves] = window.labels[GameWindow::lblGameTimer] = "";
            DrawBoard();
            QCOMPARE(QString::fromStdString(window.labels[GameWindow::lblMoves]), movesText);
            QCOMPARE(QString::fromStdString(window.labels[GameWindow::lblGameTimer]), timeText);
        }
    }

    void checkBoxAndMenuMoveTogether()
    {
        DrawBoard();
        int draws = window.boardAssignments;

        // The user ticks the box: the handler runs once, the menu follows, one redraw.
        window.checkBox = true;
        chkShowNumbersClick(window);
        QVERIFY(GameState.ShowNumbers);
        QVERIFY(window.menuMark);
        QCOMPARE(window.boardAssignments, ++draws);
        CompareBoardPicture(window.boardPicture, true);

        // The menu item toggles: the box is set from code, which re-enters its handler harmlessly.
        ShowTileNumbers1Click(window);
        QVERIFY(!GameState.ShowNumbers);
        QVERIFY(!window.checkBox);
        QVERIFY(!window.menuMark);
        QCOMPARE(window.checkBoxClicks, 1);
        QCOMPARE(window.boardAssignments, ++draws);
        CompareBoardPicture(window.boardPicture, false);

        // Nothing to change, nothing redrawn.
        SetShowNumbers(window, false);
        QCOMPARE(window.boardAssignments, draws);
    }

    void switchingNumbersAfterAWinKeepsTheWholePicture()
    {
        GameState.Solved = true;
        ShowTileNumbers1Click(window);
        QVERIFY(window.checkBox);
        QVERIFY(window.menuMark);
        CompareBoardPicture(window.boardPicture, false);
    }
};

QTEST_GUILESS_MAIN(ViewTests)
#include "ViewTests.moc"
