// Instructions/Instructions.cpp: the instructions window's layout, its text and its button.
#include "Instructions/Instructions.h"

#include "app/ClassicLook.h"
#include "app/Controls.h"

TfrmInstructions* frmInstructions = nullptr;

namespace {

// The text the window shows, one entry a line, with hard line breaks that fit the box's width.
QStringList InstructionsText()
{
    static const char* const lines[] = {
        "Game Controls",
        "=============",
        "These notes describe how to play Pictaria and",
        "how to use the options built into the game, in",
        "the four sections below:",
        "",
        "   1) Starting a New Game",
        "   2) Playing the Game",
        "   3) Using Tile Numbers",
        "   4) Using Your Own Pictures",
        " ",
        "",
        "1) Starting a New Game",
        "",
        "To start a new game, choose New Game from the",
        "Game menu. This ends the game in progress and",
        "starts a new one with a puzzle picture chosen",
        "from among the five included with the game.",
        "",
        "",
        "2) Playing the Game",
        "",
        "The picture is cut into tiles, and the tiles are",
        "scrambled. Your goal is to slide them one by one",
        "back into the arrangement of the unscrambled",
        "picture. To move a tile, click on it with the",
        "left mouse button. Only one tile moves at a time,",
        "and only into the one blank space of the grid, so",
        "only a tile next to the blank space can move.",
        "",
        "",
        "3) Using Tile Numbers",
        "",
        "If a picture is hard to piece together, numbers",
        "on the tiles can help. Tick the Show Tile Numbers",
        "box, or choose Show Tile Numbers from the Help",
        "menu, to put a number on the upper-left corner",
        "of each tile. The numbers run in ascending order",
        "from the upper left to the lower right: 1, 2 and",
        "3 on the first line, 4, 5 and 6 on the second,",
        "and so on. Untick the box or choose the menu",
        "item again to turn the numbers off. The numbers",
        "never change the game itself.",
        "",
        "",
        "4) Using Your Own Pictures",
        "",
        "Pictaria can also be played with your own",
        "pictures. Choose Load Picture from the Game menu",
        "to browse for other pictures, for instance the",
        "ones from your digital camera, as long as they",
        "are stored as JPEG images.",
        "",
        "When you select a picture in the dialog, its",
        "preview pane shows the picture, so you can look",
        "at it before you open it with the Open button.",
        "The picture is then cut into tiles and a new",
        "game starts with it.",
        "",
        "Pictures from cameras that do not store their",
        "pictures as JPEG images may not work.",
        "",
    };
    QStringList text;
    for (const char* line : lines)
        text << QString::fromLatin1(line);
    return text;
}

}   // namespace

TfrmInstructions::TfrmInstructions()
{
    setObjectName(QStringLiteral("frmInstructions"));
    setWindowTitle(QStringLiteral("Pictaria - Instructions"));
    // A small tool caption with only a close box, and a fixed size (without a sizing frame on
    // Windows, which the last hint keeps off).
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Its close box only hides it; closing it is never the program's end.
    setAttribute(Qt::WA_QuitOnClose, false);
    Position = poMainFormCenter;
    QPalette silver = palette();
    silver.setColor(QPalette::Window, cl::Silver);
    setPalette(silver);
    setFont(MakeFont(QStringLiteral("MS Sans Serif"), -11));
    QWidget* client = ClientArea();

    // Created first, so it is first in the tab order and has the focus when the window opens.
    Memo1 = Place(new TMemo(client), "Memo1", 8, 8, 313, 305);
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(TMemo::ssVertical);
    Memo1->SetWordWrap(true);
    Memo1->SetLines(InstructionsText());

    // The default button, but no cancel button: Esc leaves the window open.
    btnClose = Place(new TButton(client, QStringLiteral("&Close Window")), "btnClose", 120, 320, 91, 25);
    btnClose->SetDefault(true);
    btnClose->OnClick = [this] { btnCloseClick(); };

    client->setFixedSize(ClientWidth, ClientHeight);
    setFixedSize(ClientWidth, ClientHeight);
}

void TfrmInstructions::btnCloseClick()
{
    // Hidden, not closed: the text keeps its scroll position and the window its place.
    Hide();
}
