// tests/window/MainWindowTests.cpp: the real main window offscreen: its layout, its handlers, a whole game.
#include "Main/Main.h"
#include "app/ClassicLook.h"
#include "app/Controls.h"
#include "app/Menus.h"
#include "app/OpenPictureDialog.h"
#include "app/PicturePreview.h"
#include "app/Timer.h"
#include "engine/Board.h"
#include "engine/Random.h"
#include "engine/Setup.h"
#include "pictures/Pictures.h"
#include "tests/game/AllocationProbe.h"
#include "tests/support/Boards.h"
#include "tests/support/BitmapFiles.h"
#include "tests/support/InFolder.h"
#include "tests/support/JpegSupport.h"
#include "tests/window/ByteNames.h"
#include "tests/window/GameInWindow.h"
#include "tests/window/Modal.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using Cells = std::array<std::int8_t, CellCount>;

QImage ImageOf(const Bitmap& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Pixels.data()), bitmap.Width, bitmap.Height, bitmap.Width * 4,
                  QImage::Format_RGB32)
        .copy();
}

// The board as it should be drawn now, overlays off.
QImage ExpectedBoardNow()
{
    return ImageOf(ExpectedBoard(GameState.TileBitmaps, ArrangementOf(GameState.Board), GameState.Solved));
}

// Gives each tile colours of its own that also change across it, so that a tile in the wrong
// cell or shifted by a pixel shows.
void PaintDistinctTiles()
{
    for (int piece = 0; piece < CellCount; ++piece) {
        Bitmap& tile = GameState.TileBitmaps[std::size_t(piece)];
        for (int y = 0; y < tile.Height; ++y)
            for (int x = 0; x < tile.Width; ++x)
                tile.Row(y)[x] = RGB(std::uint8_t(piece * 28), std::uint8_t(x * 2), std::uint8_t(y * 3));
    }
}

QPoint CellCentre(int cell)
{
    return QPoint(CellLeft(cell % GridColumns) + TileWidth / 2, CellTop(cell / GridColumns) + TileHeight / 2);
}

QString CaptionOf(QObject* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(control))
        return box->title();
    if (auto* check = qobject_cast<QCheckBox*>(control))
        return check->text();
    if (auto* panel = dynamic_cast<TPanel*>(control))
        return panel->Caption;
    return QString();
}

QStringList Captions(QMenu* menu)
{
    QStringList captions;
    for (QAction* action : menu->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

// Clicks a file in the dialog's list of files (the list or the detail view, whichever shows)
// as a player does, once the folder has been read and the file is in view; false when it never is.
bool ClickFileInList(QFileDialog* dialog, const QString& path)
{
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!model)
        return false;
    QAbstractItemView* shown = nullptr;
    QRect place;
    const bool inView = QTest::qWaitFor([&] {
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
            if (view->model() == model && view->isVisible()) {
                shown = view;
                place = view->visualRect(model->index(path));
                return place.isValid() && view->viewport()->rect().contains(place.center());
            }
        return false;
    });
    if (!inView)
        return false;
    QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, place.center());
    return true;
}

// The preview pane's picture once the preview of the selection has been made, between the
// dialog's events; a null image if it never is.
QImage PreviewShown(QFileDialog* dialog, int timeout = 60000)
{
    auto* slices = static_cast<PicturePreview*>(dialog->findChild<QObject*>(QStringLiteral("previewSlices")));
    auto* pane = dialog->findChild<QLabel*>(QStringLiteral("preview"));
    if (!slices || !pane || !QTest::qWaitFor([&] { return !slices->Busy(); }, timeout))
        return QImage();
    return pane->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// Types a name into the dialog's name box as a player does, and closes the list of
// completions that typing may open.
void TypeFileName(QFileDialog* dialog, const QString& name)
{
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, name);
    if (QCompleter* completer = edit->completer(); completer && completer->popup()->isVisible())
        QTest::keyClick(completer->popup(), Qt::Key_Escape);
}

// Clicks the dialog's Open button, which does nothing while it is disabled.
void ClickOpen(QFileDialog* dialog)
{
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        if (QPushButton* open = buttons->button(QDialogButtonBox::Open))
            QTest::mouseClick(open, Qt::LeftButton);
}

}   // namespace

class MainWindowTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { FreshGameInWindow(); }
    void windowSettings();
    void layout_data();
    void layout();
    void fonts_data();
    void fonts();
    void bannerLiesBeneathScoreBoxAndBoard();
    void boardFrameAndLogoPixels();
    void menu();
    void timersAndDialogAtCreation();
    void firstShowing();
    void keysDoNotPlayButSpaceTogglesNumbers();
    void pressesOnTheBoard();
    void wholeGame();
    void loadPictureDialog();
    void pictureDialogOpensAsTheFirstTime();
    void previewIsMadeBetweenEvents();
    void busyCursorWhileAPictureLoads();
    void picturesUnderFoldersNamedInBytes_data();
    void picturesUnderFoldersNamedInBytes();

private:
    QString gameTimerTextAtCreation;
    QString movesTextAtCreation;
};

void MainWindowTests::initTestCase()
{
    Application->Initialize();
    Application->Title = QStringLiteral("Pictaria - Quillmoor Studios");
    Application->CreateForm(frmMain);
    QVERIFY(frmMain);
    QCOMPARE(MainWindow, static_cast<GameWindow*>(frmMain));
    gameTimerTextAtCreation = frmMain->lblGameTimer->Caption();
    movesTextAtCreation = frmMain->lblMoves->Caption();
    frmMain->show();
    QVERIFY(QTest::qWaitForWindowActive(frmMain));
}

void MainWindowTests::windowSettings()
{
    QCOMPARE(frmMain->windowTitle(), QStringLiteral("Pictaria - Quillmoor Studios"));
    QCOMPARE(frmMain->minimumSize(), frmMain->maximumSize());
    QVERIFY(!(frmMain->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(frmMain->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(frmMain->ClientArea()->geometry(),
             QRect(0, frmMain->MainMenu1->height(), TfrmMain::ClientWidth, TfrmMain::ClientHeight));
    QCOMPARE(frmMain->size(), QSize(520, 336 + frmMain->MainMenu1->height()));
    // The menu bar is the window's own, never handed to a desktop-wide menu.
    QVERIFY(!frmMain->MainMenu1->isNativeMenuBar());
    QVERIFY(frmMain->MainMenu1->isVisible());
    QCOMPARE(frmMain->palette().color(QPalette::Window), cl::Silver);

    const QRect screen = frmMain->screen()->geometry();
    QCOMPARE(frmMain->pos(), QPoint(std::max(0, (screen.width() - 528) / 2), std::max(0, (screen.height() - 383) / 2)));

    const QList<QSize> iconSizes = QApplication::windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(32, 32)));
    QVERIFY(iconSizes.contains(QSize(16, 16)));
}

void MainWindowTests::layout_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");   // a width of 0: sized to its text, checked elsewhere
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hidden");
    const QString banner = QStringLiteral("Select New Game from the menu to play again.");
    QTest::newRow("lblCopyright") << "frmMain" << QRect(200, 296, 292, 14)
                                  << QStringLiteral("Copyright \u00A9 2026 Quillmoor Studios. All rights reserved.")
                                  << false;
    QTest::newRow("pnlVictoryMessage") << "frmMain" << QRect(64, 8, 385, 41) << "" << true;
    QTest::newRow("lblVictoryMessage") << "pnlVictoryMessage" << QRect(0, 0, 377, 25) << banner << false;
    QTest::newRow("Label3") << "pnlVictoryMessage" << QRect(-1, -1, 386, 26) << banner << false;
    QTest::newRow("Panel1") << "frmMain" << QRect(176, 32, 337, 257) << "" << false;
    QTest::newRow("Bevel1") << "Panel1" << QRect(6, 7, 325, 244) << "" << false;
    QTest::newRow("imgGameGrid") << "Panel1" << QRect(8, 9, 321, 240) << "" << false;
    QTest::newRow("GroupBox1") << "frmMain" << QRect(8, 32, 161, 89) << "Score " << false;
    QTest::newRow("lblGameTimer") << "GroupBox1" << QRect(10, 20, 0, 13) << "" << false;   // its text: firstShowing
    QTest::newRow("lblMoves") << "GroupBox1" << QRect(10, 36, 0, 13) << "Moves: 0" << false;
    QTest::newRow("chkShowNumbers") << "GroupBox1" << QRect(8, 64, 113, 17) << "Show &Tile Numbers" << false;
    QTest::newRow("GroupBox2") << "frmMain" << QRect(8, 128, 161, 185) << "Game Credits" << false;
    QTest::newRow("Label5") << "GroupBox2" << QRect(16, 96, 63, 13) << "Photographs:" << false;
    QTest::newRow("Label6") << "GroupBox2" << QRect(32, 112, 0, 13) << "Quillmoor Studios" << false;
    QTest::newRow("Label7") << "GroupBox2" << QRect(16, 136, 64, 13) << "Programming:" << false;
    QTest::newRow("Label8") << "GroupBox2" << QRect(32, 152, 64, 13) << "Owen Hale" << false;
    QTest::newRow("lblQuillmoorURL") << "GroupBox2" << QRect(8, 64, 141, 13) << "www.quillmoorstudios.com" << false;
    QTest::newRow("Bevel2") << "GroupBox2" << QRect(16, 72, 129, 18) << "" << false;
    QTest::newRow("Image1") << "GroupBox2" << QRect(8, 16, 153, 49) << "" << false;
    QTest::newRow("Panel2") << "frmMain" << QRect(520, 232, 129, 73) << "Panel2" << true;
    QTest::newRow("Label1") << "Panel2" << QRect(25, 36, 0, 0) << "" << true;
    QTest::newRow("Label2") << "Panel2" << QRect(25, 12, 32, 13) << "Label2" << true;
    QTest::newRow("lstPics") << "Panel2" << QRect(72, 8, 89, 105) << "" << true;
}

void MainWindowTests::layout()
{
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(bool, hidden);
    auto* control = frmMain->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control);
    QWidget* owner = control->parentWidget();
    QCOMPARE(owner == frmMain->ClientArea() ? QStringLiteral("frmMain") : owner->objectName(), parent);
    QCOMPARE(control->pos(), place.topLeft());
    if (place.width() > 0)
        QCOMPARE(control->size(), place.size());
    else if (place.height() > 0)
        QCOMPARE(control->height(), place.height());
    if (!caption.isEmpty() || place.width() > 0)
        QCOMPARE(CaptionOf(control), caption);
    QCOMPARE(control->isHidden(), hidden);
    if (hidden || owner->isHidden())
        QVERIFY(!control->isVisible());
}

void MainWindowTests::fonts_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("height");   // the character height asked for, in pixels
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("MainMenu1") << "MS Sans Serif" << 11 << false << false << cl::WindowText;
    QTest::newRow("lblGameTimer") << "MS Sans Serif" << 11 << false << false << cl::WindowText;
    QTest::newRow("chkShowNumbers") << "MS Sans Serif" << 11 << false << false << cl::WindowText;
    QTest::newRow("GroupBox2") << "MS Sans Serif" << 11 << false << false << cl::WindowText;
    QTest::newRow("lblQuillmoorURL") << "MS Sans Serif" << 11 << false << true << cl::Blue;
    QTest::newRow("lblCopyright") << "Liberation Sans" << 11 << false << false << cl::WindowText;
#ifdef _WIN32
    // Qt's offscreen platform on Windows lists fonts with FreeType, which takes the bitmap stand-in
    // for a scalable face: the banner keeps it.
    const QString banner = QStringLiteral("MS Sans Serif");
#else
    // The bitmap stand-in has no 12-point size: the banner falls back to the scalable face.
    const QString banner = QStringLiteral("Liberation Sans");
#endif
    QTest::newRow("lblVictoryMessage") << banner << 16 << true << false << cl::Black;
    QTest::newRow("Label3") << banner << 16 << true << false << cl::White;
}

void MainWindowTests::fonts()
{
    QFETCH(QString, family);
    QFETCH(int, height);
    QFETCH(bool, bold);
    QFETCH(bool, underline);
    QFETCH(QColor, colour);
    auto* control = frmMain->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control);
    const QFontInfo face(control->font());
    QCOMPARE(face.family(), family);
    QCOMPARE(control->font().pixelSize(), height);
    QCOMPARE(face.bold(), bold);
    QCOMPARE(face.underline(), underline);
    QCOMPARE(control->palette().color(QPalette::WindowText), colour);
}

void MainWindowTests::bannerLiesBeneathScoreBoxAndBoard()
{
    QWidget* client = frmMain->ClientArea();
    const QImage without = client->grab().toImage();
    frmMain->SetVictoryMessageVisible(true);
    const QImage with = client->grab().toImage();
    frmMain->SetVictoryMessageVisible(false);

    // Rows 32 to 48 under the score box (columns 64 to 168) and the board's panel (176 to 448)
    // stay as they were; the strip above them shows the banner.
    for (int y = 32; y <= 48; ++y)
        for (int x = 64; x <= 448; ++x)
            if (x <= 168 || x >= 176)
                QVERIFY2(with.pixel(x, y) == without.pixel(x, y), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
    bool bannerShows = false;
    for (int y = 8; y <= 31 && !bannerShows; ++y)
        for (int x = 64; x <= 448 && !bannerShows; ++x)
            bannerShows = with.pixel(x, y) != without.pixel(x, y);
    QVERIFY(bannerShows);
    // Its white lettering stands over the black one, one pixel up and to the left.
    bool whiteOverBlack = false;
    for (int y = 8; y <= 31 && !whiteOverBlack; ++y)
        for (int x = 64; x <= 448 && !whiteOverBlack; ++x)
            whiteOverBlack = with.pixel(x, y) == cl::White.rgb() && with.pixel(x + 1, y + 1) == cl::Black.rgb();
    QVERIFY(whiteOverBlack);
}

void MainWindowTests::boardFrameAndLogoPixels()
{
    const QImage panel = frmMain->Panel1->grab().toImage();
    const QRgb shadow = cl::BtnShadow.rgb();
    const QRgb highlight = cl::BtnHighlight.rgb();
    // The etched frame two pixels outside the board image (8, 9)-(328, 248) on every side.
    for (int x = 6; x <= 329; ++x) {
        QCOMPARE(panel.pixel(x, 7), shadow);
        QCOMPARE(panel.pixel(x, 249), shadow);
    }
    for (int y = 7; y <= 249; ++y) {
        QCOMPARE(panel.pixel(6, y), shadow);
        QCOMPARE(panel.pixel(329, y), shadow);
    }
    for (int x = 7; x <= 330; ++x)
        QCOMPARE(panel.pixel(x, 250), highlight);
    for (int y = 8; y <= 250; ++y)
        QCOMPARE(panel.pixel(330, y), highlight);
    for (int x = 7; x <= 328; ++x)
        QCOMPARE(panel.pixel(x, 8), highlight);

    // The logo unscaled from the top-left corner of Image1; around it the control is
    // transparent and shows what the group box shows there.
    const QImage logo = QImage(QStringLiteral(":/logo.bmp")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(logo.size(), QSize(146, 46));
    const QRect place(8, 16, 153, 49);
    const QImage shown = frmMain->GroupBox2->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
    frmMain->Image1->hide();
    const QImage beneath = frmMain->GroupBox2->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
    frmMain->Image1->show();
    QCOMPARE(shown.copy(0, 0, 146, 46), logo);
    for (int y = 0; y < place.height(); ++y)
        for (int x = 0; x < place.width(); ++x)
            if (x >= 146 || y >= 46)
                QVERIFY2(shown.pixel(x, y) == beneath.pixel(x, y),
                         qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
    QCOMPARE(beneath.pixel(150, 10), cl::Silver.rgb());
}

void MainWindowTests::menu()
{
    QStringList bar;
    for (QAction* heading : frmMain->MainMenu1->actions())
        bar << heading->text();
    QCOMPARE(bar, QStringList({"&Game", "&Help"}));
    QCOMPARE(Captions(frmMain->File1->Menu()), QStringList({"&New Game", "&Load Picture...", "-", "E&xit"}));
    QCOMPARE(Captions(frmMain->Help1->Menu()),
             QStringList({"View &Instructions", "View &ReadMe.txt", "-", "Show &Tile Numbers"}));
    const QList<TMenuItem*> items{frmMain->NewGame2, frmMain->LoadPicture1,    frmMain->N1,
                                  frmMain->Exit1,    frmMain->Instructions1,   frmMain->ViewReadMetxt1,
                                  frmMain->N2,       frmMain->ShowTileNumbers1};
    const QList<QAction*> actions = frmMain->File1->Menu()->actions() + frmMain->Help1->Menu()->actions();
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->Action(), actions[i]);
        QVERIFY(actions[i]->shortcut().isEmpty());
        QVERIFY(actions[i]->isEnabled());
        QVERIFY(actions[i]->isVisible());
        QVERIFY(!actions[i]->isChecked());
    }
}

void MainWindowTests::timersAndDialogAtCreation()
{
    TfrmMain* const created = frmMain;
    // A fresh window, before its creation event: the timers as stored.
    TfrmMain fresh;
    MainWindow = created;
    QCOMPARE(fresh.tGameTimer->Interval(), 1000);
    QVERIFY(fresh.tGameTimer->Enabled());
    QCOMPARE(fresh.tVictoryTimer->Interval(), 750);
    QVERIFY(!fresh.tVictoryTimer->Enabled());
    QVERIFY(fresh.FirstShow);
    QCOMPARE(fresh.lblGameTimer->Caption(), QStringLiteral("Elapsed Time: 0 seconds"));
    QCOMPARE(fresh.Label1->Caption(), QStringLiteral("Label1"));

    const TOpenPictureDialog* dialog = created->dlgOpenPicture;
    QCOMPARE(dialog->Filter, QStringLiteral("All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Image File (*.jpg)|*.jpg|"
                                            "JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp"));
    QCOMPARE(dialog->FilterIndex, 1);
    QCOMPARE(dialog->InitialDir, std::string("Images"));
    QVERIFY(dialog->Title.isEmpty());
    QVERIFY(dialog->DefaultExt.isEmpty());
    QVERIFY(dialog->FileName.empty());
    QCOMPARE(dialog->Options, unsigned(TOpenPictureDialog::ofReadOnly | TOpenPictureDialog::ofHideReadOnly |
                                       TOpenPictureDialog::ofNoChangeDir | TOpenPictureDialog::ofPathMustExist |
                                       TOpenPictureDialog::ofFileMustExist | TOpenPictureDialog::ofEnableSizing));
}

void MainWindowTests::firstShowing()
{
    QCOMPARE(gameTimerTextAtCreation, QStringLiteral("Time Elapsed: 0 seconds"));
    QCOMPARE(movesTextAtCreation, QStringLiteral("Moves: 0"));
    QVERIFY(!frmMain->FirstShow);
    QVERIFY(!frmMain->chkShowNumbers->Checked());
    QVERIFY(!frmMain->ShowTileNumbers1->Checked());
    QVERIFY(!frmMain->pnlVictoryMessage->isVisible());
    QVERIFY(frmMain->Label1->Caption().endsWith(QStringLiteral("x = Exit Program\n")));
    QCOMPARE(frmMain->focusWidget(), frmMain->chkShowNumbers);

    // The score labels take the size of their text; the stored one was the design font's.
    const QFontMetrics metrics(frmMain->lblGameTimer->font());
    QCOMPARE(metrics.height(), 13);
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("Elapsed Time: 0 seconds")), 119);
    QCOMPARE(frmMain->lblMoves->size(), QSize(metrics.horizontalAdvance(frmMain->lblMoves->Caption()), 13));
    QCOMPARE(frmMain->lblGameTimer->size(), QSize(metrics.horizontalAdvance(frmMain->lblGameTimer->Caption()), 13));
}

void MainWindowTests::keysDoNotPlayButSpaceTogglesNumbers()
{
    frmMain->NewGame2->Action()->trigger();
    const Cells board = GameState.Board;
    const QImage plain = frmMain->imgGameGrid->Picture();
    frmMain->chkShowNumbers->setFocus();
    for (Qt::Key key : {Qt::Key_W, Qt::Key_A, Qt::Key_S, Qt::Key_D, Qt::Key_N, Qt::Key_X}) {
        QTest::keyClick(frmMain->chkShowNumbers, key);
        QTest::keyClick(frmMain, key);
    }
    QCOMPARE(GameState.Board, board);
    QCOMPARE(GameState.MoveCount, 0u);

    QTest::keyClick(frmMain->chkShowNumbers, Qt::Key_Space);
    QVERIFY(GameState.ShowNumbers);
    QVERIFY(frmMain->chkShowNumbers->Checked());
    QVERIFY(frmMain->ShowTileNumbers1->Checked());
    QVERIFY(frmMain->ShowTileNumbers1->Action()->isChecked());
    QVERIFY(frmMain->imgGameGrid->Picture() != plain);

    // The menu item from the keyboard: Alt+H, then T.
    QTest::keyClick(frmMain, Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_T);
    QVERIFY(!GameState.ShowNumbers);
    QVERIFY(!frmMain->chkShowNumbers->Checked());
    QVERIFY(!frmMain->ShowTileNumbers1->Checked());
    QVERIFY(!frmMain->ShowTileNumbers1->Action()->isChecked());
    QCOMPARE(frmMain->imgGameGrid->Picture(), plain);
    QCOMPARE(GameState.Board, board);
}

void MainWindowTests::pressesOnTheBoard()
{
    SeedRandom(7);
    frmMain->NewGame2->Action()->trigger();
    const Cells board = GameState.Board;
    const QString blocked = QStringLiteral("\nCan't slide that way!");
    TImage* image = frmMain->imgGameGrid;

    QTest::mouseClick(image, Qt::LeftButton, {}, CellCentre(8));   // the empty cell
    QVERIFY(frmMain->Label1->Caption().endsWith(blocked));

    // Right and middle presses on a piece beside the empty cell: no slide and no redraw, so
    // the refused slide's line stays.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(image, button, {}, CellCentre(5));
        QCOMPARE(GameState.Board, board);
        QVERIFY(frmMain->Label1->Caption().endsWith(blocked));
    }

    // The image's last pixel column records no cell, but the turn runs and redraws.
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(320, 120));
    QVERIFY(!frmMain->Label1->Caption().endsWith(blocked));
    QCOMPARE(GameState.Board, board);
    QCOMPARE(GameState.MoveCount, 0u);

    // A double click through the window system on the piece above the empty cell: both presses
    // run a turn. The first slides the piece down; the second lands on the cell it left, now
    // the empty one, and is refused.
    QTest::mouseDClick(frmMain->windowHandle(), Qt::LeftButton, {}, image->mapTo(frmMain, CellCentre(5)));
    QCOMPARE(GameState.MoveCount, 1u);
    QCOMPARE(GameState.Board[5], BlankCell);
    QCOMPARE(GameState.Board[8], board[5]);
    QVERIFY(frmMain->Label1->Caption().endsWith(blocked));
    QCOMPARE(frmMain->lblMoves->Caption(), QStringLiteral("Moves: 1"));
}

void MainWindowTests::wholeGame()
{
    SeedRandom(20240611);
    frmMain->NewGame2->Action()->trigger();
    QVERIFY(!GameState.Solved);
    QVERIFY(frmMain->isEnabled());
    PaintDistinctTiles();
    const auto solution = SolvingClicks(ArrangementOf(GameState.Board));
    QVERIFY(solution && !solution->empty());
    const std::vector<int> clicks = *solution;
    frmMain->tGameTimerTimer();   // at least one second on the clock, however fast the clicks

    for (int cell : clicks) {
        QTest::mouseClick(frmMain->imgGameGrid, Qt::LeftButton, {}, CellCentre(cell));
        QCOMPARE(frmMain->imgGameGrid->Picture(), ExpectedBoardNow());
    }
    QElapsedTimer sinceWin;
    sinceWin.start();
    SeenBox box;
    bool enabledWhileUp = true;
    bool bannerWhileUp = true;
    std::uint32_t seconds = 0;
    AnswerNextBox(&box, [&] {
        enabledWhileUp = frmMain->isEnabled();
        bannerWhileUp = frmMain->pnlVictoryMessage->isVisible();
        seconds = GameState.ElapsedSeconds;
    });

    // The winning slide: the whole picture at once, the window disabled, the victory timer on.
    QVERIFY(GameState.Solved);
    QCOMPARE(GameState.MoveCount, std::uint32_t(clicks.size()));
    QCOMPARE(frmMain->imgGameGrid->Picture(), ExpectedBoardNow());
    QVERIFY(!frmMain->isEnabled());
    QVERIFY(frmMain->tVictoryTimer->Enabled());
    QVERIFY(!frmMain->tGameTimer->Enabled());
    const QImage drawn = frmMain->imgGameGrid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn, ExpectedBoardNow());   // not greyed while the window is disabled

    QTRY_VERIFY_WITH_TIMEOUT(box.seen, 10000);
    QVERIFY2(box.shownAfter >= 700, qPrintable(QStringLiteral("the box came after %1 ms").arg(box.shownAfter)));
    QCOMPARE(box.title, QStringLiteral("Congratulations!"));
    QCOMPARE(box.text, QStringLiteral("You finished the puzzle with\n%1 moves in %2 seconds!\n\n"
                                      "Select New Game from the\nmenu to play again.")
                           .arg(clicks.size())
                           .arg(seconds));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, 1);
    QCOMPARE(box.parent, frmMain);
    QVERIFY(!enabledWhileUp);
    QVERIFY(!bannerWhileUp);
    QVERIFY(box.okEnabled);
    QVERIFY(box.closedByClick);

    QTRY_VERIFY(frmMain->isEnabled());
    QVERIFY(frmMain->pnlVictoryMessage->isVisible());
    QVERIFY(!frmMain->tVictoryTimer->Enabled());

    // After the win a press only redraws.
    QTest::mouseClick(frmMain->imgGameGrid, Qt::LeftButton, {}, CellCentre(5));
    QCOMPARE(GameState.MoveCount, std::uint32_t(clicks.size()));
    QCOMPARE(frmMain->imgGameGrid->Picture(), ExpectedBoardNow());

    // New Game from the menu hides the banner and plays again, from no moves and no seconds.
    frmMain->NewGame2->Action()->trigger();
    QVERIFY(!GameState.Solved);
    QVERIFY(!frmMain->pnlVictoryMessage->isVisible());
    QVERIFY(frmMain->tGameTimer->Enabled());
    QCOMPARE(frmMain->lblMoves->Caption(), QStringLiteral("Moves: 0"));
    QCOMPARE(frmMain->lblGameTimer->Caption(), QStringLiteral("Time Elapsed: 0 seconds"));
}

// A new game shows the busy cursor from its start to its end, and gives the cursor back also
// when the load ends in an exception (here the picture's memory refused). What the cursor is
// while the game lists the picture candidates, on its way to the load, is read as each goes
// into the hidden list.
void MainWindowTests::busyCursorWhileAPictureLoads()
{
    QList<int> shapes;
    const QMetaObject::Connection listed =
        QObject::connect(frmMain->lstPics->model(), &QAbstractItemModel::rowsInserted, frmMain, [&] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            shapes << (cursor ? int(cursor->shape()) : -1);
        });
    frmMain->NewGame2->Action()->trigger();
    QObject::disconnect(listed);
    QVERIFY(!shapes.isEmpty());
    for (int shape : shapes)
        QCOMPARE(shape, int(Qt::WaitCursor));
    QVERIFY(!QGuiApplication::overrideCursor());

    // The sampled picture (321 x 240 pixels of 4 bytes) is the new game's first allocation of
    // that size.
    probe::failed = false;
    probe::failFrom = 300'000;
    bool thrown = false;
    try {
        frmMain->NewGame2Click();
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    probe::failFrom = 0;
    QVERIFY(thrown && probe::failed);
    QVERIFY(!QGuiApplication::overrideCursor());
    frmMain->NewGame2Click();   // a whole new game again, for the tests after this one
    QVERIFY(!QGuiApplication::overrideCursor());
}

void MainWindowTests::loadPictureDialog()
{
    QTemporaryDir elsewhere;
    QImage picture(642, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const QString picturePath = elsewhere.filePath(QStringLiteral("chosen.bmp"));
    QVERIFY(picture.save(picturePath, "BMP"));
    const QString textPath = elsewhere.filePath(QStringLiteral("notes.jpg"));
    QFile text(textPath);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
    text.close();
    // A folder to list under each choice of file type.
    QTemporaryDir listed;
    for (const char* name : {"one.jpg", "two.jpeg", "three.bmp", "four.JPG", "five.png", "six.jpe", "seven.txt"}) {
        QFile file(listed.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const QString startDir = QDir::currentPath();
    frmMain->NewGame2->Action()->trigger();
    QTest::mouseClick(frmMain->imgGameGrid, Qt::LeftButton, {}, CellCentre(5));   // one move
    const Cells before = GameState.Board;
    const std::string pictureBefore = GameState.CurrentPicturePath;
    QCOMPARE(GameState.MoveCount, 1u);

    // Cancel: the dialog opens on Images with the first choice of file type; nothing changes,
    // and the clock keeps running.
    const QList<QStringList> expectedListings{{"four.JPG", "one.jpg", "three.bmp", "two.jpeg"},
                                              {"four.JPG", "one.jpg"},
                                              {"two.jpeg"},
                                              {"three.bmp"}};
    bool seen = false;
    QString directory, shownChoice;
    QStringList choices;
    QList<QStringList> listings;   // the files listed under each choice
    AnswerNextFileDialog(&seen, [&](QFileDialog* dialog) {
        directory = dialog->directory().absolutePath();
        // The "Files of type" box, as it shows.
        auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (!box || !model)
            return;
        shownChoice = box->currentText();
        for (int i = 0; i < box->count(); ++i)
            choices << box->itemText(i);
        dialog->setDirectory(listed.path());
        const auto listing = [&] {
            const QModelIndex folder = model->index(listed.path());
            QStringList names;
            for (int row = 0; row < model->rowCount(folder); ++row)
                names << model->index(row, 0, folder).data().toString();
            names.sort();
            return names;
        };
        const QStringList filters = dialog->nameFilters();
        for (qsizetype i = 0; i < filters.size(); ++i) {
            dialog->selectNameFilter(filters[i]);
            // The folder is read in the background, its files coming in a few at a time.
            static_cast<void>(
                QTest::qWaitFor([&] { return i < expectedListings.size() && listing() == expectedListings[i]; }, 5000));
            listings << listing();
        }
        dialog->setDirectory(elsewhere.path());   // browsing elsewhere does not move the game
        dialog->reject();
    });
    frmMain->LoadPicture1->Action()->trigger();
    QVERIFY(seen);
    QCOMPARE(directory, QDir(startDir).absoluteFilePath(QStringLiteral("Images")));
    QCOMPARE(choices, (QStringList{"All (*.jpg;*.jpeg;*.bmp)", "JPEG Image File (*.jpg)", "JPEG Image File (*.jpeg)",
                                   "Bitmaps (*.bmp)"}));
    QCOMPARE(shownChoice, choices.first());
    QCOMPARE(listings, expectedListings);
    QCOMPARE(GameState.Board, before);
    QCOMPARE(GameState.MoveCount, 1u);
    QCOMPARE(GameState.CurrentPicturePath, pictureBefore);
    QVERIFY(frmMain->tGameTimer->Enabled());
    QCOMPARE(QDir::currentPath(), startDir);

    // A picture: the preview shows it as the board would, then a new game is played on it.
    seen = false;
    QImage preview;
    AnswerNextFileDialog(&seen, [&](QFileDialog* dialog) {
        dialog->setDirectory(elsewhere.path());
        // The player clicks the file in the list, sees the preview, and clicks Open.
        if (!ClickFileInList(dialog, picturePath))
            return;
        preview = PreviewShown(dialog);
        if (preview.isNull())
            return;
        ClickOpen(dialog);
    });
    frmMain->LoadPicture1->Action()->trigger();
    QVERIFY(seen);
    QCOMPARE(GameState.CurrentPicturePath, NameBytes(picturePath));
    QCOMPARE(GameState.MoveCount, 0u);
    QVERIFY(!GameState.Solved);
    QImage halved(321, 240, QImage::Format_RGB32);   // every second row and column
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 321; ++x)
            halved.setPixel(x, y, picture.pixel(2 * x, 2 * y));
    QCOMPARE(preview, halved);
    for (int cell = 0; cell < CellCount; ++cell)
        QCOMPARE(ImageOf(GameState.TileBitmaps[std::size_t(cell)]),
                 halved.copy(CellLeft(cell % 3), CellTop(cell / 3), TileWidth, TileHeight));
    QCOMPARE(QDir::currentPath(), startDir);

    // A text file typed in by name in its folder: a new shuffled game, on the previous picture.
    seen = false;
    AnswerNextFileDialog(&seen, [&](QFileDialog* dialog) {
        dialog->setDirectory(elsewhere.path());
        TypeFileName(dialog, QFileInfo(textPath).fileName());
        ClickOpen(dialog);
    });
    QTest::mouseClick(frmMain->imgGameGrid, Qt::LeftButton, {}, CellCentre(5));
    frmMain->LoadPicture1->Action()->trigger();
    QVERIFY(seen);
    QCOMPARE(GameState.CurrentPicturePath, NameBytes(picturePath));
    QCOMPARE(GameState.MoveCount, 0u);
    QVERIFY(frmMain->tGameTimer->Enabled());
}

// What the player leaves in the dialog (another folder, a name typed, a picture previewed) is
// gone the next time it opens.
void MainWindowTests::pictureDialogOpensAsTheFirstTime()
{
    QTemporaryDir elsewhere;
    const QString picturePath = elsewhere.filePath(QStringLiteral("shown.bmp"));
    QImage picture(642, 480, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(picturePath, "BMP"));
    struct Opened {
        QString folder, typed;
        QStringList history;
        bool previewBlank = false;
        bool operator==(const Opened&) const = default;
    };
    const auto opened = [](QFileDialog* dialog) {
        Opened state;
        state.folder = dialog->directory().absolutePath();
        const auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        state.typed = edit ? edit->text() : QStringLiteral("(no name box)");
        state.history = dialog->history();
        const auto* pane = dialog->findChild<QLabel*>(QStringLiteral("preview"));
        state.previewBlank = pane && pane->pixmap().isNull();
        return state;
    };
    bool seen = false, previewed = false;
    Opened first, second;
    AnswerNextFileDialog(&seen, [&](QFileDialog* dialog) {
        first = opened(dialog);
        dialog->setDirectory(elsewhere.path());
        if (ClickFileInList(dialog, picturePath))
            previewed = !PreviewShown(dialog).isNull();
        TypeFileName(dialog, QStringLiteral("typed.jpg"));
        dialog->reject();
    });
    frmMain->LoadPicture1->Action()->trigger();
    QVERIFY(seen);
    QVERIFY(previewed);
    seen = false;
    AnswerNextFileDialog(&seen, [&](QFileDialog* dialog) {
        second = opened(dialog);
        dialog->reject();
    });
    frmMain->LoadPicture1->Action()->trigger();
    QVERIFY(seen);
    QCOMPARE(first.folder, QDir::current().absoluteFilePath(QStringLiteral("Images")));
    QCOMPARE(first.typed, QString());
    QVERIFY(first.previewBlank);
    QCOMPARE(second.folder, first.folder);
    QCOMPARE(second.typed, first.typed);
    QCOMPARE(second.history, first.history);
    QCOMPARE(second.previewBlank, first.previewBlank);
}

// The preview of a large photo is made in slices between the dialog's events, never in one
// piece: the event loop runs between every two slices, an event posted as the preview starts
// runs long before it ends, and a newer selection, a board load or the dialog's closing stops
// the older preview at once, its work and memory freed. Every slice is made the smallest there
// is (a block row of a scan, a sampled row), so that a picture a fast machine decodes in a few
// milliseconds still takes hundreds; a turn of the dialog's event loop is slow under the
// sanitizers, so the waits are long.
void MainWindowTests::previewIsMadeBetweenEvents()
{
    QTemporaryDir folder;
    JpegOptions progressive;
    progressive.progressive = true;
    const QString large = folder.filePath(QStringLiteral("large.jpg"));
    const QString other = folder.filePath(QStringLiteral("other.jpg"));
    QVERIFY(WriteFile(large.toStdString(), EncodeJpeg(BusyPicture(480, 360), progressive)));
    QVERIFY(WriteFile(other.toStdString(), EncodeJpeg(BusyPicture(400, 300), JpegOptions{})));

    // Each preview's work as the game makes it, watched: its slices, whether the events posted at
    // the end of one ran before the next, and whether it still stands.
    struct Watched {
        int slices = 0, gaps = 0, eventsBetween = 0;
        bool alive = true;
    };
    std::vector<Watched> watched;
    struct Counter : QObject {
        int delivered = 0;
        bool event(QEvent* event) override
        {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            ++delivered;
            return true;
        }
    } counter;
    struct Job : PreviewJob {
        std::unique_ptr<PreviewJob> inner;
        std::vector<Watched>& all;
        std::size_t index;
        Counter& counter;
        int postedAt = -1;
        Job(std::unique_ptr<PreviewJob> made, std::vector<Watched>& w, Counter& c)
            : inner(std::move(made)), all(w), index(w.size()), counter(c)
        {
            all.emplace_back();
        }
        ~Job() override { all[index].alive = false; }
        bool Step(std::chrono::steady_clock::time_point deadline) override
        {
            Watched& w = all[index];
            if (postedAt >= 0) {
                ++w.gaps;
                w.eventsBetween += counter.delivered > postedAt ? 1 : 0;
            }
            ++w.slices;
            postedAt = counter.delivered;
            QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
            return inner->Step(deadline);
        }
        QImage Picture() override { return inner->Picture(); }
    };
    const PreviewJobMaker game = frmMain->dlgOpenPicture->Preview;
    frmMain->dlgOpenPicture->Preview = [&](const std::string& path) -> std::unique_ptr<PreviewJob> {
        std::unique_ptr<PreviewJob> made = game(path);
        if (!made)
            return nullptr;
        return std::make_unique<Job>(std::move(made), watched, counter);
    };
    PicturePreview::SetSliceTimeForTesting(std::chrono::milliseconds(0));
    const auto restore = qScopeGuard([&] {
        frmMain->dlgOpenPicture->Preview = game;
        PicturePreview::SetSliceTimeForTesting(std::chrono::milliseconds(-1));
    });
    const auto slicesOf = [&](std::size_t job) { return job < watched.size() ? watched[job].slices : 0; };

    // A posted event, as the player's key press is, runs while the large preview goes on; then
    // the pane shows the picture as the board would.
    bool seen = false, postedRanEarly = false, stoppedByNewer = false, stoppedByBoardLoad = false;
    QImage shown, shownOther;
    AnswerNextFileDialog(&seen, [&](QFileDialog* dialog) {
        dialog->setDirectory(folder.path());
        if (!ClickFileInList(dialog, large))
            return;
        struct Key : QObject {
            std::function<void()> pressed;
            bool event(QEvent* event) override
            {
                if (event->type() != QEvent::User)
                    return QObject::event(event);
                pressed();
                return true;
            }
        } key;
        bool ran = false;
        key.pressed = [&] {
            ran = true;
            postedRanEarly = watched[0].alive && slicesOf(0) < 10;
        };
        // Posted once the preview has run its first slice.
        if (!QTest::qWaitFor([&] { return slicesOf(0) >= 1; }, 60000))
            return;
        QCoreApplication::postEvent(&key, new QEvent(QEvent::User));
        if (!QTest::qWaitFor([&] { return ran; }, 60000))
            return;
        shown = PreviewShown(dialog);

        // A newer selection while the large one is half made: the older work is gone at once, and
        // never sliced again.
        ClickFileInList(dialog, other);
        static_cast<void>(PreviewShown(dialog));
        ClickFileInList(dialog, large);
        const std::size_t older = watched.size() - 1;
        if (!QTest::qWaitFor([&] { return slicesOf(older) >= 5; }, 60000))
            return;
        ClickFileInList(dialog, other);
        stoppedByNewer = !watched[older].alive;
        const int olderSlices = slicesOf(older);
        shownOther = PreviewShown(dialog);
        stoppedByNewer = stoppedByNewer && slicesOf(older) == olderSlices;

        // A board load stops it too.
        ClickFileInList(dialog, large);
        const std::size_t loaded = watched.size() - 1;
        if (!QTest::qWaitFor([&] { return slicesOf(loaded) >= 5; }, 60000))
            return;
        frmMain->NewGame2Click();
        stoppedByBoardLoad = !watched[loaded].alive;

        // Closing the dialog with a preview under way.
        ClickFileInList(dialog, other);
        static_cast<void>(PreviewShown(dialog));
        ClickFileInList(dialog, large);
        static_cast<void>(QTest::qWaitFor([&] { return slicesOf(watched.size() - 1) >= 5; }, 60000));
        dialog->reject();
    });
    frmMain->LoadPicture1->Action()->trigger();
    QVERIFY(seen);
    QVERIFY(postedRanEarly);
    QVERIFY(!watched.empty());
    const Watched& first = watched[0];
    QVERIFY2(first.slices > 100, QByteArray::number(first.slices));
    QCOMPARE(first.eventsBetween, first.gaps);
    QCOMPARE(shown, ImageOf(LoadBoardPicture(large.toStdString())));
    QCOMPARE(shownOther, ImageOf(LoadBoardPicture(other.toStdString())));
    QVERIFY(stoppedByNewer);
    QVERIFY(stoppedByBoardLoad);
    const Watched& closed = watched.back();
    QVERIFY(!closed.alive);
    const int closedSlices = closed.slices;
    QTest::qWait(20);
    QCOMPARE(closed.slices, closedSlices);
    for (const Watched& job : watched)
        QVERIFY(!job.alive);
}

void MainWindowTests::picturesUnderFoldersNamedInBytes_data() { AddByteFolderNameRows(); }

void MainWindowTests::picturesUnderFoldersNamedInBytes()
{
    QFETCH(QByteArray, name);
    QTemporaryDir base;
    const std::string folder = NameBytes(QFileInfo(base.path()).canonicalFilePath()) + '/' + name.toStdString();
    const std::string images = folder + "/Images";
    std::filesystem::create_directories(PathOfName(images));
    // QTemporaryDir cannot remove names that are not UTF-8.
    const std::unique_ptr<const std::string, void (*)(const std::string*)>
        removed(&folder, [](const std::string* path) {
            std::error_code error;
            std::filesystem::remove_all(PathOfName(*path), error);
        });
    // Two pictures Images/ holds: one drawn at random, its name not UTF-8, and one to choose.
    const auto save = [](const QImage& picture, const std::string& path) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
        std::ofstream(PathOfName(path), std::ios::binary).write(bytes.constData(), bytes.size());
    };
    QImage drawn(321, 240, QImage::Format_RGB32);
    QImage chosen(321, 240, QImage::Format_RGB32);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 321; ++x) {
            drawn.setPixel(x, y, qRgb(x % 256, 40, y));
            chosen.setPixel(x, y, qRgb(200, (x * y) % 256, x % 256));
        }
    const std::string drawnName = UnusualFileName;
    save(drawn, images + "/" + drawnName);

    const InFolder inside(folder);
    QVERIFY(inside.Entered());
    const auto tilesShow = [](const QImage& picture) {
        for (int cell = 0; cell < CellCount; ++cell)
            if (ImageOf(GameState.TileBitmaps[std::size_t(cell)]) !=
                picture.copy(CellLeft(cell % 3), CellTop(cell / 3), TileWidth, TileHeight))
                return false;
        return true;
    };

    // The random choice reads Images/ and loads the name as the folder gave it.
    frmMain->NewGame2->Action()->trigger();
    QCOMPARE(GameState.CurrentPicturePath, "Images/" + drawnName);
    QVERIFY(tilesShow(drawn));

    // The dialog opens on this folder's Images/, the preview shows the picture chosen there, and
    // the game loads it by its real path.
    save(chosen, images + "/chosen.bmp");
    bool seen = false;
    bool sameFolder = false;
    QImage preview;
    AnswerNextFileDialog(&seen, [&](QFileDialog* dialog) {
        std::error_code error;
        sameFolder = std::filesystem::equivalent(PathOfName(NameBytes(dialog->directory().absolutePath())),
                                                 PathOfName(images), error);
        auto* model = dialog->findChild<QFileSystemModel*>();
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        const QString path = dialog->directory().absolutePath() + QStringLiteral("/chosen.bmp");
        if (!model || !list || !QTest::qWaitFor([&] { return model->index(path).isValid(); }))
            return;
        list->setCurrentIndex(model->index(path));
        preview = PreviewShown(dialog);
        static_cast<QDialog*>(dialog)->accept();   // as the Open button does
    });
    frmMain->LoadPicture1->Action()->trigger();
    QVERIFY(seen);
    QVERIFY(sameFolder);
    QCOMPARE(preview, chosen);
    QCOMPARE(GameState.CurrentPicturePath, images + "/chosen.bmp");
    QVERIFY(tilesShow(chosen));
    QVERIFY(std::filesystem::current_path() == PathOfName(folder));   // by elements, whichever separator
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    MainWindowTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "MainWindowTests.moc"
