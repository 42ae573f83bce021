// view/Draw.cpp: composing the board picture, the score texts and the board's text view.
#include "view/Draw.h"

#include "engine/Board.h"
#include "engine/GameWindow.h"
#include "engine/Turn.h"
#include "pictures/Pictures.h"

#include <algorithm>

namespace {

// The brush of the board's canvas is never changed, so the empty cell is white.
constexpr Colour EmptyCellBrush = clWhite;

char Digit(std::uint8_t label) { return char('0' + label); }

void WriteScoreLabels()
{
    MainWindow->SetLabelText(GameWindow::lblGameTimer, ElapsedTimeText());
    MainWindow->SetLabelText(GameWindow::lblMoves, "Moves: " + std::to_string(GameState.MoveCount));
}

// The finished picture: all nine tiles at home, no overlays, whatever the board holds. Returns
// the board lines of the text view.
std::string ComposeSolvedBoard()
{
    const std::int32_t scale = GameState.BoardScale;
    std::string text;
    for (std::int32_t row = 0; row < GridRows; ++row) {
        std::string line;
        for (std::int32_t column = 0; column < GridColumns; ++column) {
            const auto cell = std::size_t(CellIndex(column, row));
            line += ' ';
            line += Digit(GameState.TileLabels[cell]);
            Draw(GameState.GridBitmap, CellLeft(column) * scale, CellTop(row) * scale, GameState.TileBitmaps[cell]);
        }
        text += line + "\n";
    }
    return text;
}

std::string ComposePlayingBoard()
{
    const std::int32_t scale = GameState.BoardScale;
    std::string text;
    for (std::int32_t row = 0; row < GridRows; ++row) {
        std::string line;
        for (std::int32_t column = 0; column < GridColumns; ++column) {
            const std::int8_t piece = GameState.Board[std::size_t(CellIndex(column, row))];
            line += ' ';
            if (piece == BlankCell) {
                FillRect(GameState.GridBitmap, CellLeft(column) * scale, CellTop(row) * scale,
                         (CellLeft(column) + TileWidth) * scale, (CellTop(row) + TileHeight) * scale, EmptyCellBrush);
                line += '_';
            } else {
                Draw(GameState.GridBitmap, CellLeft(column) * scale, CellTop(row) * scale,
                     GameState.TileBitmaps[std::size_t(piece)]);
                line += Digit(GameState.TileLabels[std::size_t(piece)]);
            }
        }
        text += line + "\n";
    }

    // An overlay is enlarged pixel for pixel, never smoothed, so its magenta stays exact.
    if (GameState.ShowNumbers)
        for (std::int32_t row = 0; row < GridRows; ++row)
            for (std::int32_t column = 0; column < GridColumns; ++column) {
                const std::int8_t piece = GameState.Board[std::size_t(CellIndex(column, row))];
                if (piece != BlankCell)
                    DrawEnlarged(GameState.GridBitmap, (CellLeft(column) + OverlayInset) * scale,
                                 (CellTop(row) + OverlayInset) * scale, GameState.NumberBitmaps[std::size_t(piece)],
                                 scale);
            }
    return text;
}

// Composes GridBitmap as the game stands and returns the board lines of the text view.
std::string ComposeBoard() { return GameState.Solved ? ComposeSolvedBoard() : ComposePlayingBoard(); }

}   // namespace

std::string ElapsedTimeText() { return "Time Elapsed: " + std::to_string(GameState.ElapsedSeconds) + " seconds"; }

void DrawBoard()
{
    // The legend is appended to the text view, so it comes after the board lines; the score
    // labels are apart from both.
    MainWindow->SetLabelText(GameWindow::Label1, ComposeBoard() + "\n");
    MainWindow->SetBoardPicture(GameState.GridBitmap);
    WriteScoreLabels();
    AppendKeyLegend();
}

void SetBoardScale(std::int32_t scale)
{
    scale = std::clamp(scale, 1, MaxBoardScale);
    if (scale == GameState.BoardScale)
        return;
    GameState.BoardScale = scale;
    // Before the set-up there is nothing to redo: it makes every picture at this scale.
    if (GameState.GridBitmap.Empty())
        return;
    GameState.GridBitmap.SetSize(BoardWidth * scale, BoardHeight * scale);
    ScalePuzzlePicture();
    // Only the picture changes: the texts, the game and its clock are left as they are.
    ComposeBoard();
    MainWindow->SetBoardPicture(GameState.GridBitmap);
}

void AppendKeyLegend()
{
    const std::string legend = GameState.Solved
                                   ? "You solved the puzzle in " + std::to_string(GameState.MoveCount) + " moves!\n\n" +
                                         "N = New Game\n" + "x = Exit Program"
                                   : std::string("W = Slide tile up\n") + "A = Slide tile left\n" +
                                         "S = Slide tile down\n" + "D = Slide tile right\n" + "x = Exit Program\n";
    MainWindow->SetLabelText(GameWindow::Label1, MainWindow->LabelText(GameWindow::Label1) + legend);
}

void SetShowNumbers(GameWindow& form, bool on)
{
    // Stored first: ticking the check box below re-enters chkShowNumbersClick, which must
    // then find nothing left to do.
    GameState.ShowNumbers = on;
    bool changed = false;
    if (form.Checked(GameWindow::ShowTileNumbers1) != on) {
        form.SetChecked(GameWindow::ShowTileNumbers1, on);
        changed = true;
    }
    if (form.Checked(GameWindow::chkShowNumbers) != on) {
        form.SetChecked(GameWindow::chkShowNumbers, on);
        changed = true;
    }
    if (changed)
        ProcessTurn();
}

void chkShowNumbersClick(GameWindow& form)
{
    const bool ticked = form.Checked(GameWindow::chkShowNumbers);
    if (ticked != GameState.ShowNumbers)
        SetShowNumbers(form, ticked);
}

void ShowTileNumbers1Click(GameWindow& form)
{
    const bool marked = form.Checked(GameWindow::ShowTileNumbers1);
    if (marked == GameState.ShowNumbers)
        SetShowNumbers(form, !marked);
}
