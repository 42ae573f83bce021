// tests/game/ViewTests.cpp: the composed board picture, pixel for pixel, the text view and the
// tile-number switches.
#include "GameFixture.h"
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

}   // namespace

class ViewTests : public QObject, private GameFixture {
    Q_OBJECT

    std::array<Bitmap, 9> tiles;   // the tiles as made here, by piece, apart from the game's copies

    // The board picture expected from GameState, drawn from the given tiles, made at scale device
    // pixels per board pixel: the tiles, then where asked each piece's overlay without its
    // magenta, each overlay pixel covering a scale x scale block two board pixels in from its
    // cell's corner.
    static Bitmap ExpectedPicture(bool overlays, const std::array<Bitmap, 9>& drawnTiles, int scale = 1)
    {
        Bitmap expected = ExpectedBoard(drawnTiles, ArrangementOf(GameState.Board), GameState.Solved);
        if (!overlays || GameState.Solved)
            return expected;
        for (int cell = 0; cell < CellCount; ++cell) {
            const std::int8_t piece = GameState.Board[std::size_t(cell)];
            if (piece == BlankCell)
                continue;
            for (int y = 0; y < 5 * scale; ++y)
                for (int x = 0; x < 6 * scale; ++x)
                    if (OverlayPixel(piece, x / scale, y / scale) != clFuchsia)
                        expected.Row((CellTop(cell / 3) + 2) * scale + y)[(CellLeft(cell % 3) + 2) * scale + x] =
                            OverlayPixel(piece, x / scale, y / scale);
        }
        return expected;
    }

    // Tiles made at scale device pixels per board pixel, each pixel telling its piece and place.
    static std::array<Bitmap, 9> TilesAt(int scale)
    {
        std::array<Bitmap, 9> made;
        for (int p = 0; p < 9; ++p) {
            made[std::size_t(p)].SetSize(TileWidth * scale, TileHeight * scale);
            for (int y = 0; y < TileHeight * scale; ++y)
                for (int x = 0; x < TileWidth * scale; ++x)
                    made[std::size_t(p)].Row(y)[x] = TilePixel(p, x, y);
        }
        return made;
    }

    // The tiles here enlarged scale times, each pixel a scale x scale block.
    std::array<Bitmap, 9> Enlarged(int scale) const
    {
        std::array<Bitmap, 9> enlarged;
        for (int p = 0; p < 9; ++p) {
            enlarged[std::size_t(p)].SetSize(TileWidth * scale, TileHeight * scale);
            for (int y = 0; y < TileHeight * scale; ++y)
                for (int x = 0; x < TileWidth * scale; ++x)
                    enlarged[std::size_t(p)].Row(y)[x] = tiles[std::size_t(p)].Pixel(x / scale, y / scale);
        }
        return enlarged;
    }

    QString Text() const { return QString::fromStdString(window.labels.at(GameWindow::Label1)); }

private slots:
    void initTestCase()
    {
        for (int p = 0; p < 9; ++p) {
            Bitmap& tile = tiles[std::size_t(p)];
            tile.SetSize(TileWidth, TileHeight);
            for (int y = 0; y < TileHeight; ++y)
                for (int x = 0; x < TileWidth; ++x)
                    tile.Row(y)[x] = TilePixel(p, x, y);
        }
    }

    void init()
    {
        FreshGame();
        GameState.TileLabels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        GameState.GridBitmap.SetSize(BoardWidth, BoardHeight);
        GameState.TileBitmaps = tiles;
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
        COMPARE_PICTURES(window.boardPicture, ExpectedPicture(false, tiles));
        QCOMPARE(Text(), QString(" 4 1 2\n 5 _ 3\n 7 8 6\n\n"
                                 "W = Slide tile up\nA = Slide tile left\nS = Slide tile down\nD = Slide tile right\nx "
                                 "= Exit Program\n"));
    }

    void overlaysLeaveOutMagenta()
    {
        SetBoard("4 1 2 5 _ 3 7 8 6");
        GameState.ShowNumbers = true;
        DrawBoard();
        COMPARE_PICTURES(window.boardPicture, ExpectedPicture(true, tiles));
    }

    void everyCellIsRepaintedOnEveryDraw()
    {
        GameState.ShowNumbers = true;
        SetBoard("4 1 2 5 _ 3 7 8 6");
        DrawBoard();
        GameState.ShowNumbers = false;
        SetBoard("1 2 3 4 5 6 7 _ 8");
        DrawBoard();
        COMPARE_PICTURES(window.boardPicture, ExpectedPicture(false, tiles));
    }

    void solvedPictureIsWholeWithoutOverlays()
    {
        GameState.ShowNumbers = true;
        GameState.Solved = true;
        GameState.MoveCount = 37;
        DrawBoard();
        COMPARE_PICTURES(window.boardPicture, ExpectedPicture(false, tiles));
        QCOMPARE(Text(),
                 QString(
                     " 1 2 3\n 4 5 6\n 7 8 9\n\nYou solved the puzzle in 37 moves!\n\nN = New Game\nx = Exit Program"));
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
        GameState.TileBitmaps = TilesAt(2);
        SetBoard("4 1 2 5 _ 3 7 8 6");
        GameState.Solved = solved;
        GameState.ShowNumbers = overlays;
        DrawBoard();
        COMPARE_PICTURES(window.boardPicture, ExpectedPicture(overlays, TilesAt(2), 2));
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
        COMPARE_PICTURES(window.boardPicture, ExpectedPicture(true, Enlarged(2), 2));
        QCOMPARE(GameState.TileBitmaps[8].Width, 214);   // the piece taken out follows too
        QVERIFY(window.labels == labels);
        QCOMPARE(GameState.MoveCount, 12u);

        SetBoardScale(2);   // no change, no redraw
        QCOMPARE(window.boardAssignments, draws + 1);

        SetBoardScale(1);
        COMPARE_PICTURES(window.boardPicture, ExpectedPicture(true, tiles));

        GameState.Solved = true;
        SetBoardScale(3);
        COMPARE_PICTURES(window.boardPicture, ExpectedPicture(false, Enlarged(3), 3));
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
        QTest::newRow("one") << 1u << 1u << "Moves: 1"
                             << "Time Elapsed: 1 seconds";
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
        COMPARE_PICTURES(window.boardPicture, ExpectedPicture(true, tiles));

        // The menu item toggles: the box is set from code, which re-enters its handler harmlessly.
        ShowTileNumbers1Click(window);
        QVERIFY(!GameState.ShowNumbers);
        QVERIFY(!window.checkBox);
        QVERIFY(!window.menuMark);
        QCOMPARE(window.checkBoxClicks, 1);
        QCOMPARE(window.boardAssignments, ++draws);
        COMPARE_PICTURES(window.boardPicture, ExpectedPicture(false, tiles));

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
        COMPARE_PICTURES(window.boardPicture, ExpectedPicture(false, tiles));
    }
};

QTEST_GUILESS_MAIN(ViewTests)
#include "ViewTests.moc"
