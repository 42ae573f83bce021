// tests/window/SecondaryWindowsTests.cpp: the splash and instructions windows and the Help
// launches, beside the real main window.
#include "Instructions/Instructions.h"
#include "Main/Main.h"
#include "Splash/Splash.h"
#include "app/Artwork.h"
#include "app/ClassicLook.h"
#include "app/Controls.h"
#include "app/Menus.h"
#include "app/Timer.h"
#include "engine/Board.h"
#include "tests/game/AllocationProbe.h"
#include "tests/window/ByteNames.h"
#include "tests/support/InFolder.h"
#include "tests/support/JpegSupport.h"
#include "tests/window/GameInWindow.h"
#include "tests/window/Modal.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// The launches through the Linux desktop's opener. On Windows the shell opens the files itself,
// which the end-to-end test under Wine watches (tests/windows/e2e).
#ifndef _WIN32
// A stand-in for the desktop's opener, first on PATH while it lives. Each run writes its
// arguments, each ended by a NUL byte, into a file of its own, then exits with the given status.
class FakeOpener {
public:
    explicit FakeOpener(int status = 0) : oldPath_(qgetenv("PATH"))
    {
        QFile script(bin_.filePath(QStringLiteral("xdg-open")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "printf '%s\\0' \"$@\" > '%1'/run.$$.part && mv '%1'/run.$$.part '%1'/run.$$\n"
                                    "exit %2\n")
                         .arg(records_.path())
                         .arg(status)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin_.path()) + ':' + oldPath_);
    }
    ~FakeOpener() { qputenv("PATH", oldPath_); }

    // The arguments of every finished run.
    QList<QList<QByteArray>> Runs() const
    {
        QList<QList<QByteArray>> runs;
        const QDir records(records_.path());
        for (const QString& name : records.entryList({QStringLiteral("run.*")}, QDir::Files)) {
            if (name.endsWith(QLatin1String(".part")))
                continue;
            QFile record(records.filePath(name));
            if (!record.open(QIODevice::ReadOnly))
                continue;
            QList<QByteArray> arguments = record.readAll().split('\0');
            arguments.removeLast();   // after the last terminator
            runs << arguments;
        }
        return runs;
    }

private:
    QTemporaryDir bin_;
    QTemporaryDir records_;
    QByteArray oldPath_;
};

// A folder with no opener at all, first and only on PATH while it lives.
class NoOpener {
public:
    NoOpener() : oldPath_(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(empty_.path())); }
    ~NoOpener() { qputenv("PATH", oldPath_); }

private:
    QTemporaryDir empty_;
    QByteArray oldPath_;
};

// Removes a folder named by its bytes, with all it holds, when the test part ends: QTemporaryDir
// cannot remove names that are not UTF-8.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(const QByteArray& path) : path_(path.toStdString()) {}
    ~RemovedAtEnd()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }

private:
    std::string path_;
};

// The current folder as the system names it.
QByteArray CurrentFolderBytes() { return QByteArray::fromStdString(std::filesystem::current_path().native()); }
#endif

// What a launch must leave alone: the board, the counters, the clock and the window.
struct GameSnapshot {
    std::array<std::int8_t, CellCount> board;
    std::uint32_t moves;
    std::uint32_t seconds;

    static GameSnapshot Take() { return {GameState.Board, GameState.MoveCount, GameState.ElapsedSeconds}; }
};

#ifndef _WIN32
void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A folder name that a shell would take apart and run pieces of.
const QString HostileName = QStringLiteral("a b \"q\" 'x'; $(touch pwned) `touch pwned2` back\\slash\nline");
#endif

}   // namespace

class SecondaryWindowsTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { FreshGameInWindow(); }
    void splashSettings();
    void splashPicturePixels();
    void hiddenSplashTickChangesNothing();
    void instructionsSettings();
    void instructionsFromTheHelpMenu();
    void instructionsText();
    void returningToTheMainWindowRedrawsOnlyFromTheProgram();
    void instructionsFirstShowingStaysOnTheScreen_data();
    void instructionsFirstShowingStaysOnTheScreen();
#ifndef _WIN32
    void shellLaunches_data();
    void shellLaunches();
    void shellLaunchFailuresAreSilent();
    void launchesFromFoldersNamedInBytes_data();
    void launchesFromFoldersNamedInBytes();
    void webLinkTakesADoubleClickAsOneClick_data();
    void webLinkTakesADoubleClickAsOneClick();
#endif

private:
    void ClickWebLink();
    void CheckUntouched(const GameSnapshot& before);

    ShowCounter splashShows;
};

void SecondaryWindowsTests::initTestCase()
{
    // As the start-up does it, without its message loop.
    Application->Initialize();
    Application->Title = QStringLiteral("Pictaria - Quillmoor Studios");
    Application->CreateForm(frmMain);
    Application->CreateForm(frmSplash);
    Application->CreateForm(frmInstructions);
    QVERIFY(frmMain && frmSplash && frmInstructions);
    QCOMPARE(Application->MainForm(), frmMain);
    frmSplash->installEventFilter(&splashShows);
    frmMain->show();
    QVERIFY(QTest::qWaitForWindowActive(frmMain));
}

void SecondaryWindowsTests::splashSettings()
{
    TfrmSplash* splash = frmSplash;
    QCOMPARE(splash->windowTitle(), QStringLiteral("Quillmoor Studios"));
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash->windowType(), Qt::SplashScreen);   // no taskbar button of its own
    QCOMPARE(splash->minimumSize(), QSize(617, 231));
    QCOMPARE(splash->maximumSize(), QSize(617, 231));
    QCOMPARE(splash->ClientArea()->geometry(), QRect(0, 0, 617, 231));
    QCOMPARE(splash->OuterWidth(), 617);
    QCOMPARE(splash->OuterHeight(), 231);
    QCOMPARE(splash->Position, TForm::poScreenCenter);
    QCOMPARE(splash->palette().color(QPalette::Window), cl::BtnFace);
    QCOMPARE(QFontInfo(splash->font()).family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(splash->font().pixelSize(), 11);

    QCOMPARE(splash->imgSplash->geometry(), QRect(0, 0, 617, 231));
    // Sized from the stored picture's header; its pixels are decoded when it is first drawn or
    // asked for, and only then: the decoded picture is taken on the heap there, once.
    std::size_t decoding = 0, again = 0;
    QSize decoded;
    {
        const probe::PeakScope heap;
        decoded = splash->imgSplash->Picture().size();
        decoding = heap.Bytes();
    }
    {
        const probe::PeakScope heap;
        static_cast<void>(splash->imgSplash->Picture());
        again = heap.Bytes();
    }
    QCOMPARE(decoded, QSize(617, 231));
    QVERIFY2(decoding >= 617 * 231 * 4, qPrintable(QStringLiteral("%1 bytes").arg(decoding)));
    QCOMPARE(again, std::size_t(0));
    QCOMPARE(splash->Label2->geometry(), QRect(160, 200, 292, 14));
    QCOMPARE(splash->Label2->Caption(), frmMain->lblCopyright->Caption());
    QCOMPARE(splash->Label2->Caption(), CopyrightNotice());
    // Arial's metric twin stands in for it.
    QCOMPARE(QFontInfo(splash->Label2->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(splash->Label2->font().pixelSize(), 11);
    QCOMPARE(splash->Label2->palette().color(QPalette::WindowText), cl::White);
    QVERIFY(!splash->Label2->autoFillBackground());
    // The notice fits on its one line in the label.
    QVERIFY(QFontMetrics(splash->Label2->font()).horizontalAdvance(splash->Label2->Caption()) <= 292);

    QCOMPARE(splash->tSplashTimer->Interval(), 2500);
    QVERIFY(splash->tSplashTimer->parent() == splash);
    QVERIFY(splash->isHidden());
}

void SecondaryWindowsTests::splashPicturePixels()
{
    // The stored picture, decoded whole by libjpeg, at its size from the corner; the label's white
    // letters over it, with the picture showing between them.
    QFile file(QStringLiteral(":/splash.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QImage stored = ToImage(DecodeWholeJpeg(file.readAll().toStdString()));
    QCOMPARE(stored.size(), QSize(617, 231));
    const QImage shown = frmSplash->ClientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(617, 231));
    const QRect label(160, 200, 292, 14);
    int white = 0;
    for (int y = 0; y < 231; ++y)
        for (int x = 0; x < 617; ++x) {
            const QRgb pixel = shown.pixel(x, y);
            if (pixel == stored.pixel(x, y))
                continue;
            if (!label.contains(x, y) || pixel != cl::White.rgb())
                QFAIL(qPrintable(
                    QStringLiteral("pixel (%1, %2) is neither the picture's nor a white letter's").arg(x).arg(y)));
            ++white;
        }
    QVERIFY2(white > 100, "no copyright line on the picture");

    // The letters are the notice's: without the label the picture shows unchanged.
    frmSplash->Label2->hide();
    const QImage bare = frmSplash->ClientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    frmSplash->Label2->show();
    QCOMPARE(bare, stored);
}

void SecondaryWindowsTests::hiddenSplashTickChangesNothing()
{
    // Started without "-splash": the timer, armed since the splash was created, ticks once and
    // closes the hidden window.
    QTRY_VERIFY_WITH_TIMEOUT(!frmSplash->tSplashTimer->Enabled(), 10000);
    QTest::qWait(100);
    QCOMPARE(splashShows.shows, 0);
    QVERIFY(frmSplash->isHidden());
    QCOMPARE(VisibleWindows(), QStringList({"frmMain"}));
    QCOMPARE(QApplication::activeWindow(), frmMain);

    // Closing it again, as the main window's close does, changes nothing either.
    frmSplash->Close();
    QTest::qWait(50);
    QCOMPARE(splashShows.shows, 0);
    QVERIFY(frmSplash->isHidden());
    QVERIFY(!frmSplash->tSplashTimer->Enabled());
    QCOMPARE(VisibleWindows(), QStringList({"frmMain"}));
    QCOMPARE(QApplication::activeWindow(), frmMain);
}

void SecondaryWindowsTests::instructionsSettings()
{
    TfrmInstructions* window = frmInstructions;
    QVERIFY(window->isHidden());
    QCOMPARE(window->windowTitle(), QStringLiteral("Pictaria - Instructions"));
    QCOMPARE(window->windowType(), Qt::Tool);
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(window->minimumSize(), QSize(328, 352));
    QCOMPARE(window->maximumSize(), QSize(328, 352));
    QCOMPARE(window->ClientArea()->geometry(), QRect(0, 0, 328, 352));
    QCOMPARE(window->palette().color(QPalette::Window), cl::Silver);
    QCOMPARE(QFontInfo(window->font()).family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(window->font().pixelSize(), 11);

    QCOMPARE(window->Memo1->geometry(), QRect(8, 8, 313, 305));
    QVERIFY(window->Memo1->isReadOnly());
    QCOMPARE(window->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(window->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(window->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(QFontInfo(window->Memo1->font()).family(), QStringLiteral("MS Sans Serif"));

    QCOMPARE(window->btnClose->geometry(), QRect(120, 320, 91, 25));
    QCOMPARE(window->btnClose->text(), QStringLiteral("&Close Window"));
    QVERIFY(window->btnClose->Default());
}

void SecondaryWindowsTests::instructionsFromTheHelpMenu()
{
    TfrmInstructions* window = frmInstructions;
    QAction* item = frmMain->Instructions1->Action();
    frmMain->NewGame2->Action()->trigger();

    // The first showing: its frame centred on the main window's frame, with the focus in the
    // text. Offscreen, a framed window has 2 pixels of frame on each side.
    item->trigger();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(window->frameGeometry().size(), QSize(332, 356));
    const QPointF off = QRectF(window->frameGeometry()).center() - QRectF(frmMain->frameGeometry()).center();
    QVERIFY2(std::abs(off.x()) <= 0.5 && std::abs(off.y()) <= 0.5,
             qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));
    QCOMPARE(window->focusWidget(), window->Memo1);
    QTest::keyClick(window->Memo1, Qt::Key_Tab);
    QCOMPARE(window->focusWidget(), window->btnClose);
    window->Memo1->setFocus();

    // Esc closes nothing, from any control; Enter in the text does not press the button.
    for (QWidget* target :
         {static_cast<QWidget*>(window->Memo1), static_cast<QWidget*>(window->btnClose), static_cast<QWidget*>(window)})
        QTest::keyClick(target, Qt::Key_Escape);
    QTest::keyClick(window->Memo1, Qt::Key_Return);
    QTest::qWait(50);
    QVERIFY(window->isVisible());

    // Typing, deleting, cutting and pasting change nothing.
    const QStringList text = window->Memo1->Lines();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    window->Memo1->selectAll();
    QTest::keyClicks(window->Memo1, QStringLiteral("typed"));
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return})
        QTest::keyClick(window->Memo1, key);
    QTest::keyClick(window->Memo1, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(window->Memo1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window->Memo1->Lines(), text);

    // A second request while the main window is in front: the same window comes to the front.
    frmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmMain));
    item->trigger();
    QVERIFY(QTest::qWaitForWindowActive(window));
    const auto windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget* w) { return dynamic_cast<TfrmInstructions*>(w) != nullptr; }),
             1);

    // The game plays on meanwhile: a press slides the piece above the empty cell.
    QCOMPARE(GameState.Board[8], BlankCell);
    QTest::mouseClick(frmMain->imgGameGrid, Qt::LeftButton, {}, QPoint(CellLeft(2) + 50, CellTop(1) + 40));
    QCOMPARE(GameState.MoveCount, 1u);
    QCOMPARE(GameState.Board[5], BlankCell);
    QVERIFY(frmMain->isEnabled());
    QVERIFY(frmMain->tGameTimer->Enabled());
    QVERIFY(window->isVisible());

    // Scrolled, moved, then hidden by its button and shown again: the same text at the same
    // scroll position, in the same place.
    QScrollBar* bar = window->Memo1->verticalScrollBar();
    QVERIFY(bar->maximum() > 10);
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    window->move(37, 41);
    QPointer<TfrmInstructions> same(window);
    QTest::mouseClick(window->btnClose, Qt::LeftButton);
    QVERIFY(window->isHidden());
    QCOMPARE(VisibleWindows(), QStringList({"frmMain"}));
    item->trigger();
    QVERIFY(same);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(window->pos(), QPoint(37, 41));
    QCOMPARE(bar->value(), scrolled);
    QCOMPARE(window->Memo1->Lines(), text);

    // The close box hides it in the same way.
    window->windowHandle()->close();
    QTRY_VERIFY(window->isHidden());
    QVERIFY(same);
    item->trigger();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(window->pos(), QPoint(37, 41));
    QCOMPARE(bar->value(), scrolled);

    // Enter on the focused default button presses it.
    window->btnClose->setFocus();
    QTest::keyClick(window->btnClose, Qt::Key_Return);
    QVERIFY(window->isHidden());
    QVERIFY(frmMain->isVisible());
}

void SecondaryWindowsTests::instructionsText()
{
    const QStringList lines = frmInstructions->Memo1->Lines();
    QCOMPARE(lines.size(), 62);
    QCOMPARE(lines[0], QStringLiteral("Game Controls"));
    QCOMPARE(lines[1], QString(13, QLatin1Char('=')));

    // Each section heading: two empty lines before it (the first after the contents holds one
    // blank), one after it; the contents list the four in order.
    const QList<QPair<int, QString>> headings{{13, QStringLiteral("1) Starting a New Game")},
                                              {21, QStringLiteral("2) Playing the Game")},
                                              {32, QStringLiteral("3) Using Tile Numbers")},
                                              {46, QStringLiteral("4) Using Your Own Pictures")}};
    QStringList contents;
    for (int line = 3; line <= 10; ++line)
        if (lines[line - 1].trimmed().mid(1, 2) == QLatin1String(") "))
            contents << lines[line - 1].trimmed();
    QStringList titles;
    for (const auto& [line, title] : headings) {
        titles << title;
        QCOMPARE(lines[line - 1], title);
        QCOMPARE(lines[line - 3], line == 13 ? QStringLiteral(" ") : QString());
        QCOMPARE(lines[line - 2], QString());
        QCOMPARE(lines[line], QString());
    }
    QCOMPARE(contents, titles);
    QVERIFY(lines[2].contains(QStringLiteral("Pictaria")));
    QCOMPARE(lines[61], QString());

    // What each section is about.
    const auto section = [&](int first, int last) {
        return lines.mid(first - 1, last - first + 1).join(QLatin1Char(' '));
    };
    QVERIFY(section(15, 20).contains(QStringLiteral("New Game")));
    QVERIFY(section(15, 20).contains(QStringLiteral("five")));
    QVERIFY(section(23, 31).contains(QStringLiteral("left mouse button")));
    QVERIFY(section(34, 45).contains(QStringLiteral("Show Tile Numbers")));
    QVERIFY(section(34, 45).contains(QStringLiteral("1, 2 and 3")));
    QVERIFY(section(48, 62).contains(QStringLiteral("Load Picture")));
    QVERIFY(section(48, 62).contains(QStringLiteral("JPEG")));
    QVERIFY(section(48, 62).contains(QStringLiteral("preview")));

    // The stored line breaks are the ones seen: no line is wrapped again in the box.
    frmInstructions->Show();
    QVERIFY(QTest::qWaitForWindowExposed(frmInstructions));
    QTextDocument* document = frmInstructions->Memo1->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        document->documentLayout()->blockBoundingRect(block);
        QVERIFY2(block.layout()->lineCount() == 1,
                 qPrintable(QStringLiteral("line %1 wraps: %2").arg(block.blockNumber() + 1).arg(block.text())));
    }
    frmInstructions->Hide();
}

void SecondaryWindowsTests::returningToTheMainWindowRedrawsOnlyFromTheProgram()
{
    // Each drawing of the board gives the image control a new picture.
    const auto redrawnSince = [](qint64 key) { return frmMain->imgGameGrid->Picture().cacheKey() != key; };
    frmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmMain));
    QTest::mouseClick(frmMain->imgGameGrid, Qt::LeftButton, {}, QPoint(CellLeft(2) + 50, CellTop(1) + 40));
    const GameSnapshot before = GameSnapshot::Take();

    // From the instructions window: a turn, which redraws the board and changes nothing else.
    frmMain->Instructions1->Action()->trigger();
    QVERIFY(QTest::qWaitForWindowActive(frmInstructions));
    qint64 key = frmMain->imgGameGrid->Picture().cacheKey();
    frmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmMain));
    QVERIFY(redrawnSince(key));
    CheckUntouched(before);

    // From another program, whose window the program's widgets do not know: nothing.
    QWindow elsewhere;
    elsewhere.resize(60, 40);
    elsewhere.show();
    elsewhere.requestActivate();
    QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }));
    key = frmMain->imgGameGrid->Picture().cacheKey();
    frmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmMain));
    QVERIFY(!redrawnSince(key));
    frmInstructions->Hide();
}

void SecondaryWindowsTests::instructionsFirstShowingStaysOnTheScreen_data()
{
    // The window's frame of 332 x 356 centred on the main window's frame, then each coordinate
    // raised to 0 if below it.
    QTest::addColumn<QPoint>("mainAt");
    QTest::addColumn<bool>("leftClamped");
    QTest::addColumn<bool>("topClamped");
    QTest::newRow("both coordinates below 0") << QPoint(-400, -300) << true << true;
    QTest::newRow("left below 0") << QPoint(-150, 250) << true << false;
    QTest::newRow("top below 0") << QPoint(300, -20) << false << true;
    QTest::newRow("nothing below 0") << QPoint(-60, 20) << false << false;
}

void SecondaryWindowsTests::instructionsFirstShowingStaysOnTheScreen()
{
    QFETCH(QPoint, mainAt);
    QFETCH(bool, leftClamped);
    QFETCH(bool, topClamped);
    const QPoint before = frmMain->pos();
    frmMain->move(mainAt);
    const QRect mainFrame = frmMain->frameGeometry();
    TfrmInstructions fresh;
    fresh.Show();
    const QRect shown = fresh.frameGeometry();
    fresh.Hide();
    frmMain->move(before);
    QCOMPARE(mainFrame.topLeft(), mainAt);
    QCOMPARE(shown.size(), QSize(332, 356));
    // Twice the centres, so that the comparison stays in whole pixels.
    const QPoint centred =
        mainFrame.topLeft() * 2 + QPoint(mainFrame.width(), mainFrame.height()) - QPoint(shown.width(), shown.height());
    QCOMPARE(shown.x() == 0, leftClamped);
    QCOMPARE(shown.y() == 0, topClamped);
    if (!leftClamped)
        QVERIFY2(std::abs(2 * shown.x() - centred.x()) <= 1, qPrintable(QString::number(shown.x())));
    if (!topClamped)
        QVERIFY2(std::abs(2 * shown.y() - centred.y()) <= 1, qPrintable(QString::number(shown.y())));
    // The rows mean what they say: the centred place lies below 0 where the row says so.
    QCOMPARE(centred.x() < 0, leftClamped);
    QCOMPARE(centred.y() < 0, topClamped);
}

void SecondaryWindowsTests::ClickWebLink()
{
    QTest::mouseClick(frmMain->lblQuillmoorURL, Qt::LeftButton, {}, QPoint(20, 6));
}

void SecondaryWindowsTests::CheckUntouched(const GameSnapshot& before)
{
    QTest::qWait(100);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(GameState.Board, before.board);
    QCOMPARE(GameState.MoveCount, before.moves);
    QVERIFY(GameState.ElapsedSeconds >= before.seconds);   // the clock was not reset
    QVERIFY(frmMain->tGameTimer->Enabled());
    QVERIFY(frmMain->isEnabled());
    QVERIFY(frmMain->isVisible());
}

#ifndef _WIN32
void SecondaryWindowsTests::shellLaunches_data()
{
    QTest::addColumn<bool>("webLink");
    QTest::addColumn<bool>("inRoot");
    QTest::newRow("read-me, hostile folder") << false << false;
    QTest::newRow("web link, hostile folder") << true << false;
    QTest::newRow("read-me, root folder") << false << true;
}

void SecondaryWindowsTests::shellLaunches()
{
    QFETCH(bool, webLink);
    QFETCH(bool, inRoot);
    const QString startDir = QDir::currentPath();
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(HostileName));
    const QString hostile = QFileInfo(QDir(base.path()).filePath(HostileName)).canonicalFilePath();
    QVERIFY(hostile.endsWith(HostileName));
    WriteFile(hostile + QStringLiteral("/ReadMe.txt"), "Pictaria\n");
    WriteFile(hostile + QStringLiteral("/Quillmoor Studios.url"),
              "[InternetShortcut]\r\nURL=https://www.quillmoorstudios.com/\r\n");

    FakeOpener opener;
    frmMain->NewGame2->Action()->trigger();
    QTest::mouseClick(frmMain->imgGameGrid, Qt::LeftButton, {}, QPoint(CellLeft(2) + 50, CellTop(1) + 40));
    const GameSnapshot before = GameSnapshot::Take();
    {
        InFolder folder(QFile::encodeName(inRoot ? QStringLiteral("/") : hostile).toStdString());
        if (webLink)
            ClickWebLink();
        else
            frmMain->ViewReadMetxt1->Action()->trigger();
    }

    // Nothing in the folder's name was run.
    QTRY_COMPARE_WITH_TIMEOUT(opener.Runs().size(), 1, 10000);
    for (const QString& folder : {hostile, base.path(), startDir})
        for (const char* planted : {"pwned", "pwned2"})
            QVERIFY2(!QFile::exists(QDir(folder).filePath(QString::fromLatin1(planted))),
                     qPrintable(QStringLiteral("%1 created in %2").arg(planted, folder)));

    // The opener got one argument: the real path, every character of the folder as it is, or
    // the shortcut's address.
    const QByteArray expected = webLink  ? QByteArray("https://www.quillmoorstudios.com/")
                                : inRoot ? QByteArray("/ReadMe.txt")
                                         : QFile::encodeName(hostile) + "/ReadMe.txt";
    QCOMPARE(opener.Runs().constFirst(), QList<QByteArray>({expected}));
    QCOMPARE(QDir::currentPath(), startDir);
    CheckUntouched(before);
    QCOMPARE(opener.Runs().size(), 1);
}

void SecondaryWindowsTests::shellLaunchFailuresAreSilent()
{
    QTemporaryDir folder;
    const GameSnapshot before = GameSnapshot::Take();
    {
        // No files beside the program, and an opener that fails: the missing shortcut opens
        // nothing; the read-me is handed over all the same (the program does not look), and
        // the opener's failure shows nothing.
        FakeOpener failing(1);
        InFolder inside(QFile::encodeName(folder.path()).toStdString());
        ClickWebLink();
        frmMain->ViewReadMetxt1->Action()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(failing.Runs().size(), 1, 10000);
        QCOMPARE(failing.Runs().constFirst(),
                 QList<QByteArray>({QFile::encodeName(QFileInfo(folder.path()).canonicalFilePath()) + "/ReadMe.txt"}));

        // A shortcut to something other than a web site opens nothing.
        WriteFile(QStringLiteral("Quillmoor Studios.url"), "[InternetShortcut]\r\nURL=file:///home/player/run.sh\r\n");
        ClickWebLink();
        QTest::qWait(300);
        QCOMPARE(failing.Runs().size(), 1);
        CheckUntouched(before);
    }
    {
        // No opener at all.
        NoOpener none;
        InFolder inside(QFile::encodeName(folder.path()).toStdString());
        WriteFile(QStringLiteral("Quillmoor Studios.url"),
                  "[InternetShortcut]\r\nURL=https://www.quillmoorstudios.com/\r\n");
        frmMain->ViewReadMetxt1->Action()->trigger();
        ClickWebLink();
        CheckUntouched(before);
    }
}

void SecondaryWindowsTests::launchesFromFoldersNamedInBytes_data() { AddByteFolderNameRows(); }

void SecondaryWindowsTests::launchesFromFoldersNamedInBytes()
{
    QFETCH(QByteArray, name);
    QTemporaryDir base;
    const QByteArray folder = QFile::encodeName(QFileInfo(base.path()).canonicalFilePath()) + '/' + name;
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    const RemovedAtEnd removed(folder);
    // Each shortcut names its own folder, so the address shows which file was read.
    const QByteArray address = "https://www.quillmoorstudios.com/" + name.toHex();
    std::ofstream(folder.toStdString() + "/ReadMe.txt") << "Pictaria\n";
    std::ofstream(folder.toStdString() + "/Quillmoor Studios.url")
        << "[InternetShortcut]\r\nURL=" << address.toStdString() << "\r\n";

    FakeOpener opener;
    const GameSnapshot before = GameSnapshot::Take();
    {
        InFolder inside(folder.toStdString());
        QVERIFY(inside.Entered());
        QCOMPARE(CurrentFolderBytes(), folder);
        frmMain->ViewReadMetxt1->Action()->trigger();
        ClickWebLink();
    }
    QTRY_COMPARE_WITH_TIMEOUT(opener.Runs().size(), 2, 10000);
    QList<QList<QByteArray>> runs = opener.Runs();
    std::sort(runs.begin(), runs.end());
    QList<QList<QByteArray>> expected{{folder + "/ReadMe.txt"}, {address}};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(runs, expected);
    CheckUntouched(before);
}

void SecondaryWindowsTests::webLinkTakesADoubleClickAsOneClick_data()
{
    // Presses on the web address as the window system reports them: each the time after the
    // first, in parts of Qt's double-click interval, and the place along the label in
    // double-click distances from the first press's.
    QTest::addColumn<QList<QPointF>>("presses");   // (time, place)
    QTest::addColumn<int>("launches");
    QTest::newRow("a double click") << QList<QPointF>{{0, 0}, {0.5, 0}} << 1;
    QTest::newRow("a double click, the second press just inside the distance") << QList<QPointF>{{0, 0}, {0.5, 1}} << 1;
    QTest::newRow("two presses further apart in time") << QList<QPointF>{{0, 0}, {1.2, 0}} << 2;
    QTest::newRow("two presses further apart in place") << QList<QPointF>{{0, 0}, {0.2, 3}} << 2;
    QTest::newRow("a press after a double click") << QList<QPointF>{{0, 0}, {0.3, 0}, {0.6, 0}} << 2;
    QTest::newRow("two double clicks") << QList<QPointF>{{0, 0}, {0.3, 0}, {0.6, 0}, {0.9, 0}} << 2;
}

void SecondaryWindowsTests::webLinkTakesADoubleClickAsOneClick()
{
    QFETCH(QList<QPointF>, presses);
    QFETCH(int, launches);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    QVERIFY(interval > 0);
    QVERIFY2(10 + 3 * distance < frmMain->lblQuillmoorURL->width(), "the label is too short for the presses apart");

    FakeOpener opener;
    QWindow* window = frmMain->windowHandle();
    const QPoint first = frmMain->lblQuillmoorURL->mapTo(frmMain, QPoint(10, 6));
    // Past whatever Qt's test functions last reported, so no earlier press joins these.
    const int start = QTest::lastMouseTimestamp + 10 * interval;
    for (const QPointF& press : presses) {
        const QPointF at = first + QPointF(press.y() * distance, 0);
        const int time = start + int(press.x() * interval);
        qt_handleMouseEvent(window, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, {}, time);
        qt_handleMouseEvent(window, at, window->mapToGlobal(at), {}, Qt::LeftButton, QEvent::MouseButtonRelease, {},
                            time + 1);
        QCoreApplication::processEvents();
    }
    QTest::lastMouseTimestamp = start + 10 * interval;

    QTRY_COMPARE_WITH_TIMEOUT(opener.Runs().size(), launches, 10000);
    QTest::qWait(300);   // and no more
    QCOMPARE(opener.Runs().size(), launches);
}
#endif

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    SecondaryWindowsTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "SecondaryWindowsTests.moc"
