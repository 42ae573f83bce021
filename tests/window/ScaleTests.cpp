// tests/window/ScaleTests.cpp: the windows at the device pixel ratio the platform gives them
// (QT_SCALE_FACTOR, or screens of ratios of their own): every text in a face that has its size,
// the board at the screen's own pixels, and presses on the cell drawn under them.
#include "Instructions/Instructions.h"
#include "Main/Main.h"
#include "Splash/Splash.h"
#include "app/Controls.h"
#include "app/Menus.h"
#include "engine/Board.h"
#include "engine/Setup.h"
#include "tests/window/GameInWindow.h"
#include "tests/window/Modal.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Every pixel differs from its neighbours on all four sides (a one-pixel checkerboard in the
// red channel) and tells its own place, so only a sample of every pixel shows it whole.
QRgb DetailPixel(int x, int y) { return qRgb(((x + y) % 2) * 128 + (x / 256) * 16 + y / 256, x % 256, y % 256); }

// The board pixel that device pixel index of the window shows along one axis, for a board made
// at scale device pixels per layout pixel whose corner lies at device position corner (between
// device pixels at a fractional ratio): the one nearest the device pixel's centre.
int BoardPixelShown(int device, qreal corner, int scale, qreal ratio)
{
    return int(std::floor((device + 0.5 - corner) * scale / ratio));
}

// The ink height of the text a widget shows: the rows that hold a pixel darker than mid grey.
int InkRows(QWidget* widget)
{
    const QImage shot = widget->grab().toImage();
    int rows = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 96) {
                ++rows;
                break;
            }
    return rows;
}

// A face that has the size it is drawn at: the bitmap stand-in only at ratio 1, where its one
// size is the screen's; any scalable face at any ratio.
// Whether the platform lists the stand-in for MS Sans Serif as the bitmap face it is. Qt's
// offscreen platform on Windows (Qt 6.4's FreeType font list) lists every face as scalable, and
// draws the stand-in's 13-pixel glyphs at every size; there the game cannot tell that it should
// take the substitute, and the checks of the substitute are left out (the program at 192 dpi is
// checked on Windows' own platform by the end-to-end test under Wine).
bool BitmapStandInListed() { return !QFontDatabase::isScalable(QStringLiteral("MS Sans Serif")); }

bool FaceHasItsSize(const QFont& font, qreal ratio)
{
    const QString family = QFontInfo(font).family();
    return QFontDatabase::isScalable(family) || (ratio == 1 && family == QStringLiteral("MS Sans Serif"));
}

// The form's labels. TLabel declares no Qt type of its own, so Qt cannot search for it.
QList<TLabel*> Labels(QWidget* form)
{
    QList<TLabel*> labels;
    for (QLabel* label : form->findChildren<QLabel*>())
        if (auto* own = dynamic_cast<TLabel*>(label))
            labels << own;
    return labels;
}

}   // namespace

class ScaleTests : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    qreal ratio = 1;
    int scale = 1;
    QImage detail;

    // The board's corner in the main window's device pixels.
    QPointF BoardCorner() const { return QPointF(frmMain->imgGameGrid->mapTo(frmMain, QPoint(0, 0))) * ratio; }

    // Checks every device pixel of the main window whose centre lies on the board, as it is
    // drawn now, against the picture at the ratio of the screen the window is on.
    void CompareDrawnBoard()
    {
        const QImage shot = frmMain->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.devicePixelRatio(), ratio);
        const QPointF corner = BoardCorner();
        const int width = 321 * scale, height = 240 * scale;
        // The device pixels whose centres lie inside the board; one whose centre lies on its edge
        // may be left to the frame.
        const int left = int(std::floor(corner.x() - 0.5)) + 1, top = int(std::floor(corner.y() - 0.5)) + 1;
        const int right = int(std::ceil(corner.x() + 321 * ratio - 0.5));
        const int bottom = int(std::ceil(corner.y() + 240 * ratio - 0.5));
        QVERIFY(right <= shot.width() && bottom <= shot.height());
        for (int Y = top; Y < bottom; ++Y)
            for (int X = left; X < right; ++X) {
                const int boardX = BoardPixelShown(X, corner.x(), scale, ratio),
                          boardY = BoardPixelShown(Y, corner.y(), scale, ratio);
                QVERIFY(boardX >= 0 && boardX < width && boardY >= 0 && boardY < height);
                const int cell = boardX / (107 * scale) + 3 * (boardY / (80 * scale));
                const std::int8_t piece = GameState.Board[std::size_t(cell)];
                QRgb expected = qRgb(255, 255, 255);
                if (piece != BlankCell) {
                    // The piece's own part of the picture, each board pixel by the rounding rule.
                    const int pictureX = (piece % 3) * 107 * scale + boardX % (107 * scale);
                    const int pictureY = (piece / 3) * 80 * scale + boardY % (80 * scale);
                    expected = detail.pixel(int(std::int64_t(pictureX) * detail.width() / width),
                                            int(std::int64_t(pictureY) * detail.height() / height));
                }
                if (shot.pixel(X, Y) != expected)
                    QFAIL(qPrintable(QString("device pixel (%1, %2) of the window is %3, expected %4")
                                         .arg(X)
                                         .arg(Y)
                                         .arg(shot.pixel(X, Y), 8, 16)
                                         .arg(expected, 8, 16)));
            }
    }

private slots:
    void initTestCase();
    void init();
    void ratioIsThePlatforms();
    void boardAtTheScreensPixels();
    void pressesGoToTheCellDrawnUnderThem();
    void textsInFacesThatHaveTheirSize();
    void movingToAScreenOfAnotherRatio();
    void pictureDialogCanBeReadAndFitsTheScreen();
};

void ScaleTests::initTestCase()
{
    Application->Initialize();
    Application->Title = QStringLiteral("Pictaria - Quillmoor Studios");
    Application->CreateForm(frmMain);
    Application->CreateForm(frmSplash);
    Application->CreateForm(frmInstructions);
    frmMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmMain));
    ratio = frmMain->devicePixelRatioF();
    scale = int(std::ceil(ratio - 1e-6));

    detail = QImage(642, 480, QImage::Format_RGB32);
    for (int y = 0; y < detail.height(); ++y)
        for (int x = 0; x < detail.width(); ++x)
            detail.setPixel(x, y, DetailPixel(x, y));
    QVERIFY(detail.save(dir.filePath("detail.bmp"), "BMP"));
}

void ScaleTests::init()
{
    FreshGameInWindow();
    StartNewGame(dir.filePath("detail.bmp").toStdString());
    QCOMPARE(GameState.CurrentPicturePath, dir.filePath("detail.bmp").toStdString());
}

void ScaleTests::ratioIsThePlatforms()
{
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    QCOMPARE(GameState.BoardScale, scale);
    QCOMPARE(GameState.GridBitmap.Width, 321 * scale);
    QCOMPARE(GameState.TileBitmaps[0].Height, 80 * scale);
    // The layout stays in layout pixels.
    QCOMPARE(frmMain->imgGameGrid->geometry(), QRect(8, 9, 321, 240));
    QCOMPARE(frmMain->ClientArea()->size(), QSize(TfrmMain::ClientWidth, TfrmMain::ClientHeight));
}

void ScaleTests::boardAtTheScreensPixels()
{
    CompareDrawnBoard();
    // At ratio 2 the 642 x 480 picture shows every one of its pixels.
    if (ratio == 2) {
        const QImage shot = frmMain->imgGameGrid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int cell = 4;   // the middle cell shows the part of the piece that stands in it
        const std::int8_t piece = GameState.Board[cell];
        QVERIFY(piece != BlankCell);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 214; ++x)
                QCOMPARE(shot.pixel(214 + x, 160 + y), detail.pixel((piece % 3) * 214 + x, (piece / 3) * 160 + y));
    }
}

void ScaleTests::pressesGoToTheCellDrawnUnderThem()
{
    // Around each border between cells, a press on a device pixel lands in the layout pixel,
    // and so the cell, whose picture that device pixel shows.
    TImage* grid = frmMain->imgGameGrid;
    const auto handler = grid->OnMouseDown;
    QPoint pressed(-1, -1);
    grid->OnMouseDown = [&](Qt::MouseButton, QPoint at) { pressed = at; };
    const QPointF corner = BoardCorner();
    const auto press = [&](int X, int Y) {
        // A window system reports the device pixel's corner, in layout pixels.
        const QPointF at((X - corner.x()) / ratio, (Y - corner.y()) / ratio);
        QMouseEvent event(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grid, &event);
        return pressed;
    };
    const int middleX = int(corner.x() + 20 * ratio), middleY = int(corner.y() + 20 * ratio);
    for (int column = 1; column < 3; ++column) {
        const int border = int(std::round(corner.x() + 107 * column * ratio));
        for (int X = border - 3; X <= border + 3; ++X)
            QCOMPARE(press(X, middleY).x(), BoardPixelShown(X, corner.x(), scale, ratio) / scale);
    }
    for (int row = 1; row < 3; ++row) {
        const int border = int(std::round(corner.y() + 80 * row * ratio));
        for (int Y = border - 3; Y <= border + 3; ++Y)
            QCOMPARE(press(middleX, Y).y(), BoardPixelShown(Y, corner.y(), scale, ratio) / scale);
    }
    grid->OnMouseDown = handler;
}

void ScaleTests::textsInFacesThatHaveTheirSize()
{
    frmInstructions->Show();
    QVERIFY(QTest::qWaitForWindowExposed(frmInstructions));
    frmSplash->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmSplash));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pictaria"), QStringLiteral("Moves"), QMessageBox::Ok, frmMain);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QMenu* menu = frmMain->File1->Menu();

    QList<QWidget*> texts{menu, frmMain->menuBar(), &box};
    for (QWidget* window : QList<QWidget*>{frmMain, frmSplash, frmInstructions, &box})
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (qobject_cast<QLabel*>(widget) || qobject_cast<QGroupBox*>(widget) ||
                qobject_cast<QAbstractButton*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
                texts << widget;
    for (QWidget* widget : texts)
        QVERIFY2(FaceHasItsSize(widget->font(), ratio),
                 qPrintable(widget->objectName() + " in " + QFontInfo(widget->font()).family()));

    // Drawn at the scaled size: "Moves: 0" has no descender, so its ink is the height of its
    // digit, 9 device pixels in MS Sans Serif at 8 points; its substitute at the same 11-pixel
    // size has digits of 7.5 to 8 layout pixels. Glyphs of the 1x face spaced out would keep 9.
    const int ink = InkRows(frmMain->findChild<QWidget*>(QStringLiteral("lblMoves")));
    if (ratio == 1)
        QCOMPARE(ink, 9);
    if (BitmapStandInListed())
        QVERIFY2(ink >= 7 * ratio && ink <= 10 * ratio, qPrintable(QString("%1 device pixels").arg(ink)));
    box.hide();
    frmSplash->hide();
    frmInstructions->Hide();
}

void ScaleTests::movingToAScreenOfAnotherRatio()
{
    QScreen* here = frmMain->screen();
    QScreen* other = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() != here->devicePixelRatio())
            other = screen;
    if (!other)
        QSKIP("the platform has no screen of another ratio");

    TLabel* moves = frmMain->lblMoves;
    const QImage before = frmMain->imgGameGrid->grab().toImage();
    const QString faceBefore = QFontInfo(moves->font()).family();
    const QString appFaceBefore = QFontInfo(QApplication::font()).family();
    QMap<QString, QRect> places;
    for (TLabel* label : Labels(frmMain))
        places[label->objectName()] = label->geometry();

    // Moved as a player drags it: onto the other screen's area, which Qt finds the screen by.
    const QSize size = frmMain->size();
    const QPoint place = frmMain->pos();
    frmMain->move(other->geometry().topLeft() + QPoint(20, 20));
    QTRY_COMPARE(frmMain->devicePixelRatioF(), other->devicePixelRatio());
    // The whole layout once the move has settled (Qt 6.8 passes through the window's old
    // device pixels at the new ratio for a moment).
    QTRY_COMPARE(frmMain->size(), size);
    const qreal oldRatio = ratio;
    ratio = other->devicePixelRatio();
    scale = int(std::ceil(ratio - 1e-6));
    QCOMPARE(GameState.BoardScale, scale);
    CompareDrawnBoard();   // read again from the picture, at the new size
    QVERIFY(FaceHasItsSize(moves->font(), ratio));
    QVERIFY(FaceHasItsSize(QApplication::font(), ratio));
    if (BitmapStandInListed())
        QVERIFY(QFontInfo(moves->font()).family() != faceBefore);
    QVERIFY(moves->width() >= moves->fontMetrics().horizontalAdvance(moves->Caption()));

    frmMain->move(place);
    QTRY_COMPARE(frmMain->devicePixelRatioF(), oldRatio);
    QTRY_COMPARE(frmMain->size(), size);
    ratio = oldRatio;
    scale = int(std::ceil(ratio - 1e-6));
    QCOMPARE(frmMain->imgGameGrid->grab().toImage(), before);
    QCOMPARE(QFontInfo(moves->font()).family(), faceBefore);
    QCOMPARE(QFontInfo(QApplication::font()).family(), appFaceBefore);
    for (TLabel* label : Labels(frmMain))
        QCOMPARE(label->geometry(), places[label->objectName()]);
}

void ScaleTests::pictureDialogCanBeReadAndFitsTheScreen()
{
    // Over the main window on each screen the platform has: two of ratios 1 and 2 in
    // window_screens, each of 1024 x 768 layout pixels.
    QScreen* const home = frmMain->screen();
    const QPoint homePlace = frmMain->pos();
    int checked = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.width() < 800 || area.height() < 600)
            continue;   // smaller than a desktop's screen, as offscreen at QT_SCALE_FACTOR=2
        frmMain->windowHandle()->setScreen(screen);
        frmMain->move(area.topLeft() + QPoint(40, 30));
        QTRY_COMPARE(frmMain->devicePixelRatioF(), screen->devicePixelRatio());
        bool seen = false;
        QRect frame;
        QStringList unreadable;
        AnswerNextFileDialog(&seen, [&](QFileDialog* dialog) {
            frame = dialog->frameGeometry();
            // Every label and button with a text, and every box, whole: at least the size its
            // text asks for. (The tool buttons show icons at a size of Qt's own.)
            for (QWidget* widget : dialog->findChildren<QWidget*>()) {
                const bool text = (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)) &&
                                  !widget->property("text").toString().isEmpty();
                if (!widget->isVisibleTo(dialog) || !(text || qobject_cast<QComboBox*>(widget)))
                    continue;
                // The folder box gets its items, the current folder's whole path among them, only
                // after the dialog has been sized, so the width it asks for follows the path: the
                // folder the game was started in, as long as the player's (Qt elides what does not
                // fit). Only its height is the layout's.
                QSize wanted = widget->sizeHint();
                if (widget->objectName() == QLatin1String("lookInCombo"))
                    wanted.setWidth(0);
                if (widget->width() < wanted.width() || widget->height() < wanted.height())
                    unreadable << QStringLiteral("%1 \"%2\" %3 x %4 of %5 x %6")
                                      .arg(widget->objectName(), widget->property("text").toString())
                                      .arg(widget->width())
                                      .arg(widget->height())
                                      .arg(wanted.width())
                                      .arg(wanted.height());
            }
            dialog->reject();
        });
        frmMain->LoadPicture1->Action()->trigger();
        QVERIFY(seen);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
        QVERIFY2(area.contains(frame),
                 qPrintable(QStringLiteral("the dialog's frame %1, %2, %3 x %4 on a screen of %5 x %6")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(area.width())
                                .arg(area.height())));
        ++checked;
    }
    frmMain->windowHandle()->setScreen(home);
    frmMain->move(homePlace);
    QTRY_COMPARE(frmMain->devicePixelRatioF(), home->devicePixelRatio());
    if (!checked)
        QSKIP("no screen of the platform is the size of a desktop's");
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    ScaleTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "ScaleTests.moc"
