// tests/window/ToolkitTests.cpp: the toolkit behaviours the game relies on and Qt lacks by itself.
#include "app/ClassicLook.h"
#include "app/Controls.h"
#include "app/Fonts.h"
#include "app/Forms.h"
#include "app/Guard.h"
#include "app/Menus.h"
#include "app/Process.h"
#include "app/Timer.h"
#include "tests/window/Modal.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

#include <memory>
#include <stdexcept>

namespace {

// A form that records its events, with the size set in its constructor.
class EventForm : public TForm {
public:
    EventForm()
    {
        setFixedSize(300, 200);
        OnCreate = [this] {
            events << QStringLiteral("create");
            sizeAtCreate = size();
        };
        OnShow = [this] {
            events << QStringLiteral("show");
            windowSeenAtShow = windowHandle() && windowHandle()->isVisible();
        };
        OnActivate = [this] { events << QStringLiteral("activate"); };
    }

    QStringList events;
    QSize sizeAtCreate;
    bool windowSeenAtShow = true;
};

// A form whose constructor fails after its window has been made.
class FailingForm : public TForm {
public:
    FailingForm() { throw std::runtime_error("Layout failed"); }
};

// A widget whose press handler is not guarded where it is wired: only the application's
// catch around every event stands between its exception and the message loop.
// A widget whose own handling of an event throws, with no guard of ours around it.
class ThrowingWidget : public QWidget {
public:
    int events = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QWidget::event(e);
        ++events;
        if (events == 1)
            throw std::runtime_error("Press failed");
        return true;
    }
};

QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A silver parent, as every control of the program stands on one.
QWidget* SilverParent(QWidget* owner, QSize size)
{
    auto* parent = new QWidget(owner);
    QPalette palette = parent->palette();
    palette.setColor(QPalette::Window, cl::Silver);
    parent->setPalette(palette);
    parent->setAutoFillBackground(true);
    parent->resize(size);
    return parent;
}

}   // namespace

class ToolkitTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void exceptionText_data();
    void exceptionText();
    void exceptionInHandlerIsShownAndTheLoopGoesOn();
    void exceptionInAnyEventIsCaughtAroundIt();
    void timerKeepsItsIntervalWhenSwitchedOnAgain();
    void timerTicksThroughTheLoopWhileOn();
    void checkBoxRaisesClickFromCodeAndUser();
    void formEventsComeInOrder();
    void activationComesFromTheProgramsOwnWindows();
    void formThatFailsToBuildIsNotKept();
    void formIsCentredAtFirstShowing();
    void disabledFormTakesNoInputButItsBoxDoes();
    void imagePaintsUnscaledAndUnchangedWhenDisabled();
    void imageMadeOnceWhenFirstDrawn();
    void menuBarOverflowIconIsTheStylesOwn();
    void imageReportsEveryPress();
    void menuCheckMarkChangesOnlyFromCode();
    void bevelsAreEtched();
    void shellPathMapsToTheRealPath_data();
    void shellPathMapsToTheRealPath();
    void internetShortcutAddress_data();
    void internetShortcutAddress();
    void modalShowingRunsUntilClosed();
    void closingAHiddenFormChangesNothing();
    void enterClicksTheDefaultButtonUnlessAMemoHasTheFocus();
    void labelClickIsAPressAndReleaseOnIt();
    void memoWrapsLongLinesAndOffersOnlyItsVerticalBar();
    void shippedStandInTakesANameOfItsOwn();
};

void ToolkitTests::initTestCase()
{
    Application->Initialize();
    Application->Title = QStringLiteral("Toolkit Test Title");
}

void ToolkitTests::exceptionText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("empty stays empty") << QByteArray("") << QByteArray("");
    QTest::newRow("letter gets a full stop")
        << QByteArray("Cannot open file Images/Numbers/3.bmp") << QByteArray("Cannot open file Images/Numbers/3.bmp.");
    QTest::newRow("full stop kept single")
        << QByteArray("Bitmap image is not valid.") << QByteArray("Bitmap image is not valid.");
    QTest::newRow("'!' sorts before '.'") << QByteArray("Failed!") << QByteArray("Failed!");
    QTest::newRow("'-' sorts before '.'") << QByteArray("a-") << QByteArray("a-");
    QTest::newRow("')' sorts before '.'") << QByteArray("(x)") << QByteArray("(x)");
    QTest::newRow("'/' sorts after '.'") << QByteArray("Images/") << QByteArray("Images/.");
    QTest::newRow("digit sorts after '.'") << QByteArray("Error 5") << QByteArray("Error 5.");
    QTest::newRow("a byte above 127 sorts after '.'") << QByteArray("caf\xc3\xa9") << QByteArray("caf\xc3\xa9.");
}

void ToolkitTests::exceptionText()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(ExceptionDisplayText(message.toStdString())), shown);
}

void ToolkitTests::exceptionInHandlerIsShownAndTheLoopGoesOn()
{
    TTimer timer(nullptr);
    timer.SetInterval(20);
    int ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        if (ticks == 1)
            throw std::runtime_error("Tick failed");
    };
    SeenBox box;
    AnswerNextBox(&box);
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Toolkit Test Title"));
    QCOMPARE(box.text, QStringLiteral("Tick failed."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);
    QVERIFY(box.closedByClick);
    // The failed tick ended only itself: the timer goes on ticking.
    QTRY_VERIFY(ticks >= 3);
}

void ToolkitTests::exceptionInAnyEventIsCaughtAroundIt()
{
    ThrowingWidget widget;
    widget.resize(50, 50);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    SeenBox box;
    AnswerNextBox(&box);
    // An event of its own rather than a press: the exception then crosses only Qt frames that
    // hold nothing of their own, so nothing Qt allocated is lost on the way to the backstop.
    QEvent first(QEvent::User);
    QCoreApplication::sendEvent(&widget, &first);
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("Press failed."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QEvent second(QEvent::User);
    QCoreApplication::sendEvent(&widget, &second);
    QCOMPARE(widget.events, 2);   // the program went on with the next event
}

void ToolkitTests::timerKeepsItsIntervalWhenSwitchedOnAgain()
{
    TTimer timer(nullptr);
    QCOMPARE(timer.Interval(), 1000);
    QVERIFY(timer.Enabled());
    timer.SetInterval(10000);
    auto* inner = timer.findChild<QTimer*>();
    QVERIFY(inner);
    QVERIFY(inner->isActive());
    QTest::qWait(300);

    timer.SetEnabled(true);
    QVERIFY2(inner->remainingTime() <= 9800, "switching on a running timer restarted its interval");

    timer.SetEnabled(false);
    QVERIFY(!inner->isActive());
    timer.SetEnabled(false);
    QVERIFY(!inner->isActive());
    QTest::qWait(300);
    timer.SetEnabled(true);
    QVERIFY2(inner->remainingTime() > 9900, "switching a timer on did not start a fresh interval");
}

void ToolkitTests::timerTicksThroughTheLoopWhileOn()
{
    TTimer timer(nullptr);
    timer.SetInterval(750);
    timer.SetEnabled(false);
    timer.SetInterval(15);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    QTest::qWait(100);
    QCOMPARE(ticks, 0);
    timer.SetEnabled(true);
    QCOMPARE(ticks, 0);   // no tick runs inside the code that switched it on
    QTRY_VERIFY(ticks >= 2);
    timer.SetEnabled(false);
    const int stoppedAt = ticks;
    QTest::qWait(100);
    QCOMPARE(ticks, stoppedAt);
}

void ToolkitTests::checkBoxRaisesClickFromCodeAndUser()
{
    QWidget window;
    auto* box = new TCheckBox(&window, QStringLiteral("Show &Tile Numbers"));
    box->setGeometry(8, 8, 113, 17);
    QList<bool> statesSeen;
    box->OnClick = [&] {
        statesSeen << box->Checked();
        box->SetChecked(box->Checked());   // a re-entry that changes nothing raises nothing
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    box->SetChecked(true);
    QCOMPARE(statesSeen, QList<bool>({true}));
    box->SetChecked(true);
    QCOMPARE(statesSeen, QList<bool>({true}));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(statesSeen, QList<bool>({true, false}));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(statesSeen, QList<bool>({true, false, true}));

    int keysSeen = 0;
    box->OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
        ++keysSeen;
        if (key == Qt::Key_Space)
            key = 0;   // taken by the handler: the box does not toggle
    };
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(keysSeen, 1);
    QCOMPARE(statesSeen.size(), 3);
}

void ToolkitTests::formEventsComeInOrder()
{
    EventForm* form = nullptr;
    Application->CreateForm(form);
    QVERIFY(form);
    QCOMPARE(form->events, QStringList({"create"}));
    QCOMPARE(form->sizeAtCreate, QSize(300, 200));

    form->show();
    QCOMPARE(form->events, QStringList({"create", "show"}));
    QVERIFY2(!form->windowSeenAtShow, "the show event ran after the window was on the screen");
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTRY_COMPARE(form->events, QStringList({"create", "show", "activate"}));

    // Each return to the form from another window is one more activation.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTRY_COMPARE(form->events, QStringList({"create", "show", "activate", "activate"}));

    // Hidden and shown again: one more show event.
    other.close();
    form->hide();
    form->show();
    QCOMPARE(form->events.count(QStringLiteral("show")), 2);
    delete form;
}

void ToolkitTests::formThatFailsToBuildIsNotKept()
{
    const QWidget* mainForm = Application->MainForm();
    FailingForm* form = nullptr;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Application->CreateForm(form));
    QCOMPARE(form, nullptr);
    QCOMPARE(Application->MainForm(), mainForm);
}

void ToolkitTests::activationComesFromTheProgramsOwnWindows()
{
    EventForm* form = nullptr;
    Application->CreateForm(form);
    const std::unique_ptr<EventForm> owned(form);
    const auto activations = [&] { return form->events.count(QStringLiteral("activate")); };
    const auto activate = [](QWidget* window) {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    };
    // Another program takes the focus: to Qt, a window the program's widgets do not know, so the
    // program has no active window left. A bare QWindow stands for it.
    QWindow elsewhere;
    elsewhere.resize(60, 40);
    const auto leaveForAnotherProgram = [&] {
        elsewhere.show();
        elsewhere.requestActivate();
        return QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; });
    };

    // The first showing, even when the focus comes from another program.
    QVERIFY(leaveForAnotherProgram());
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(activations(), 1);

    // Back from another program: no activation event.
    QVERIFY(leaveForAnotherProgram());
    QVERIFY(activate(form));
    QCOMPARE(activations(), 1);

    // From another window of the program: one.
    QWidget other;
    other.resize(80, 60);
    other.show();
    QVERIFY(activate(&other));
    QVERIFY(activate(form));
    QCOMPARE(activations(), 2);

    // From another window of the program that was closed while it had the focus, also when the
    // focus went nowhere until the form was clicked: one.
    QVERIFY(activate(&other));
    other.hide();
    QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }));
    QVERIFY(activate(form));
    QCOMPARE(activations(), 3);

    // From a message box of the program: one.
    SeenBox seen;
    AnswerNextBox(&seen);
    QMessageBox::information(form, QStringLiteral("Title"), QStringLiteral("Text"));
    QVERIFY(seen.seen);
    QVERIFY(activate(form));
    QCOMPARE(activations(), 4);

    // The player went from another window of the program to another program, and that window
    // was closed meanwhile: coming back to the form is still coming back from another program.
    other.show();
    QVERIFY(activate(&other));
    QVERIFY(leaveForAnotherProgram());
    other.hide();
    QVERIFY(activate(form));
    QCOMPARE(activations(), 4);
    QCOMPARE(form->events.count(QStringLiteral("show")), 1);
}

void ToolkitTests::formIsCentredAtFirstShowing()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TForm form;
    form.resize(200, 100);
    form.Position = TForm::poScreenCenter;
    form.SetOuterSize(528, 383);
    form.show();
    QCOMPARE(form.pos(), QPoint(std::max(0, (screen.width() - 528) / 2), std::max(0, (screen.height() - 383) / 2)));

    // Later showings keep the window where it is.
    form.hide();
    form.move(10, 20);
    form.show();
    QCOMPARE(form.pos(), QPoint(10, 20));

    TForm huge;
    huge.resize(200, 100);
    huge.Position = TForm::poScreenCenter;
    huge.SetOuterSize(screen.width() + 101, screen.height() + 51);
    huge.show();
    QCOMPARE(huge.pos(), QPoint(0, 0));
}

void ToolkitTests::disabledFormTakesNoInputButItsBoxDoes()
{
    TForm form;
    form.resize(300, 200);
    auto* box = new TCheckBox(form.ClientArea(), QStringLiteral("Show &Tile Numbers"));
    box->setGeometry(8, 8, 113, 17);
    int clicks = 0;
    box->OnClick = [&] { ++clicks; };
    auto* menuBar = new TMainMenu(&form);
    form.setMenuBar(menuBar);
    auto* game = new TMenuItem(menuBar, QStringLiteral("&Game"));
    auto* exit = new TMenuItem(game, QStringLiteral("E&xit"));
    int commands = 0;
    exit->OnClick = [&] { ++commands; };
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    box->setFocus();

    // Enabled, the window takes a click, the space bar and the menu from the keyboard.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClick(&form, Qt::Key_G, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_X);
    QCOMPARE(clicks, 2);
    QCOMPARE(commands, 1);

    form.setEnabled(false);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClick(&form, Qt::Key_T, Qt::AltModifier);
    QTest::keyClick(&form, Qt::Key_G, Qt::AltModifier);
    QTest::qWait(200);   // a mnemonic clicks after a short delay
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(clicks, 2);
    QCOMPARE(commands, 1);

    SeenBox seen;
    AnswerNextBox(&seen);
    QMessageBox message(QMessageBox::NoIcon, QStringLiteral("Congratulations!"), QStringLiteral("Done"),
                        QMessageBox::Ok, &form);
    message.exec();
    QVERIFY(seen.seen);
    QVERIFY2(seen.okEnabled, "the box owned by the disabled window cannot be used");
    QVERIFY(seen.closedByClick);
    QCOMPARE(seen.parent, &form);

    // Enabled again, as after a win: disabling took the box's focus, and the box has it back,
    // so the space bar and Alt+T reach it through the window.
    form.setEnabled(true);
    QCOMPARE(form.focusWidget(), box);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    QCOMPARE(clicks, 3);
    QTest::keyClick(form.windowHandle(), Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(clicks, 4);
}

void ToolkitTests::imagePaintsUnscaledAndUnchangedWhenDisabled()
{
    QWidget window;
    QWidget* parent = SilverParent(&window, QSize(40, 30));
    auto* image = new TImage(parent);
    image->setGeometry(5, 4, 12, 9);
    QImage picture(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(30 * x, 40 * y, 200));
    image->SetPicture(picture);
    window.resize(40, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (bool enabled : {true, false}) {
        window.setEnabled(enabled);
        const QImage shown = Grab(parent);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const QPoint inImage(x - 5, y - 4);
                const QRgb expected = picture.rect().contains(inImage) ? picture.pixel(inImage) : cl::Silver.rgb();
                if (shown.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) differs with the window %3")
                                         .arg(x)
                                         .arg(y)
                                         .arg(enabled ? "enabled" : "disabled")));
            }
    }
}

void ToolkitTests::imageMadeOnceWhenFirstDrawn()
{
    QWidget window;
    QWidget* parent = SilverParent(&window, QSize(20, 20));
    auto* image = new TImage(parent);
    image->setGeometry(0, 0, 20, 20);
    int made = 0;
    // Held by the function that makes the picture, so that its end shows the function gone.
    auto held = std::make_shared<int>();
    const std::weak_ptr<int> maker = held;
    image->SetPicture([&made, held = std::move(held)] {
        ++made;
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(qRgb(10, 200, 30));
        return picture;
    });
    window.resize(20, 20);
    QCOMPARE(made, 0);
    QVERIFY(!maker.expired());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(Grab(parent).pixel(7, 13), qRgb(10, 200, 30));
    image->repaint();
    QCOMPARE(image->Picture().size(), QSize(20, 20));
    QCOMPARE(made, 1);
    QVERIFY(maker.expired());   // made, and nothing kept of what made it
    static_cast<void>(image->Picture());
    QCOMPARE(made, 1);
}

void ToolkitTests::menuBarOverflowIconIsTheStylesOwn()
{
    // Handed out unread, and read when drawn: the same pixels as the plain Windows style's icon.
    const QIcon deferred = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    const QIcon direct = windows->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QVERIFY(!direct.isNull());
    QCOMPARE(deferred.availableSizes(), direct.availableSizes());
    QCOMPARE(deferred.pixmap(16).toImage(), direct.pixmap(16).toImage());
}

void ToolkitTests::imageReportsEveryPress()
{
    TImage image(nullptr);
    image.resize(100, 80);
    QList<QPair<Qt::MouseButton, QPoint>> presses;
    image.OnMouseDown = [&](Qt::MouseButton button, QPoint at) { presses << qMakePair(button, at); };
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));

    // (0, 0) would mean the centre to QTest; the top row's first pixels stand for the corner.
    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(0, 1));
    QTest::mouseClick(&image, Qt::RightButton, {}, QPoint(99, 79));
    QTest::mouseClick(&image, Qt::MiddleButton, {}, QPoint(50, 1));
    QCOMPARE(presses.size(), 3);
    QCOMPARE(presses[0], qMakePair(Qt::LeftButton, QPoint(0, 1)));
    QCOMPARE(presses[1], qMakePair(Qt::RightButton, QPoint(99, 79)));
    QCOMPARE(presses[2], qMakePair(Qt::MiddleButton, QPoint(50, 1)));

    // A double click through the window system: two presses, the second one included once.
    presses.clear();
    QWindow* window = image.windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(20, 30));
    QCOMPARE(presses.size(), 2);
    QCOMPARE(presses[0], qMakePair(Qt::LeftButton, QPoint(20, 30)));
    QCOMPARE(presses[1], qMakePair(Qt::LeftButton, QPoint(20, 30)));
}

void ToolkitTests::menuCheckMarkChangesOnlyFromCode()
{
    QMainWindow form;
    auto* menuBar = new TMainMenu(&form);
    form.setMenuBar(menuBar);
    auto* help = new TMenuItem(menuBar, QStringLiteral("&Help"));
    auto* item = new TMenuItem(help, QStringLiteral("Show &Tile Numbers"));
    auto* separator = new TMenuItem(help, QStringLiteral("-"));
    QVERIFY(separator->Action()->isSeparator());
    QList<bool> marksSeen;
    item->OnClick = [&] { marksSeen << item->Checked(); };

    QVERIFY(!item->Checked());
    item->Action()->trigger();
    QCOMPARE(marksSeen, QList<bool>({false}));
    QVERIFY(!item->Checked());
    QVERIFY(!item->Action()->isChecked());

    item->SetChecked(true);
    QVERIFY(item->Action()->isChecked());
    item->Action()->trigger();
    QCOMPARE(marksSeen, QList<bool>({false, true}));
    QVERIFY(item->Checked());
    QVERIFY(item->Action()->isChecked());
}

void ToolkitTests::bevelsAreEtched()
{
    QWidget window;
    QWidget* parent = SilverParent(&window, QSize(30, 20));
    auto* frame = new TBevel(parent, TBevel::bsFrame);
    frame->setGeometry(0, 0, 20, 10);
    auto* line = new TBevel(parent, TBevel::bsBottomLine);
    line->setGeometry(0, 12, 25, 6);
    window.resize(30, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shown = Grab(parent);

    const QRgb shadow = cl::BtnShadow.rgb();
    const QRgb highlight = cl::BtnHighlight.rgb();
    const QRgb silver = cl::Silver.rgb();
    // The frame: a shadow rectangle over a highlight rectangle one pixel down and to the right.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool onShadow = (x <= 18 && y <= 8) && (x == 0 || x == 18 || y == 0 || y == 8);
            const bool onHighlight = (x >= 1 && y >= 1) && (x == 1 || x == 19 || y == 1 || y == 9);
            const QRgb expected = onShadow ? shadow : onHighlight ? highlight : silver;
            QVERIFY2(shown.pixel(x, y) == expected, qPrintable(QStringLiteral("frame pixel (%1, %2)").arg(x).arg(y)));
        }
    // The bottom line: shadow on the last but one row, highlight on the last, across the width.
    for (int y = 12; y < 18; ++y)
        for (int x = 0; x < 25; ++x) {
            const QRgb expected = y == 16 ? shadow : y == 17 ? highlight : silver;
            QVERIFY2(shown.pixel(x, y) == expected, qPrintable(QStringLiteral("line pixel (%1, %2)").arg(x).arg(y)));
        }
}

void ToolkitTests::shellPathMapsToTheRealPath_data()
{
    QTest::addColumn<QByteArray>("shellPath");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("plain folder") << QByteArray("\"/home/ann/Pictaria\\ReadMe.txt\"")
                                  << QByteArray("/home/ann/Pictaria/ReadMe.txt");
    QTest::newRow("blanks stay one path") << QByteArray("\"/home/ann/My Games\\Quillmoor Studios.url\"")
                                          << QByteArray("/home/ann/My Games/Quillmoor Studios.url");
    // Backslashes and quotes that belong to the folder's own name stay as they are.
    QTest::newRow("backslash in the folder name")
        << QByteArray("\"/home/ann/a\\b\\ReadMe.txt\"") << QByteArray("/home/ann/a\\b/ReadMe.txt");
    QTest::newRow("folder name ending in a backslash")
        << QByteArray("\"/home/ann/x\\\\ReadMe.txt\"") << QByteArray("/home/ann/x\\/ReadMe.txt");
    QTest::newRow("quotes in the folder name")
        << QByteArray("\"/home/ann/\"q\"\\ReadMe.txt\"") << QByteArray("/home/ann/\"q\"/ReadMe.txt");
    // The root already ends in a separator: no second one.
    QTest::newRow("root folder") << QByteArray("\"/\\ReadMe.txt\"") << QByteArray("/ReadMe.txt");
    QTest::newRow("not quoted") << QByteArray("/srv/game\\ReadMe.txt") << QByteArray("/srv/game/ReadMe.txt");
}

void ToolkitTests::shellPathMapsToTheRealPath()
{
    QFETCH(QByteArray, shellPath);
    QFETCH(QByteArray, path);
    QCOMPARE(QByteArray::fromStdString(LocalPathOf(shellPath.toStdString())), path);
}

void ToolkitTests::internetShortcutAddress_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("address");
    const QString site = QStringLiteral("https://www.quillmoorstudios.com/");
    QTest::newRow("CRLF lines") << QByteArray("[InternetShortcut]\r\nURL=https://www.quillmoorstudios.com/\r\n")
                                << site;
    QTest::newRow("LF lines, no final break")
        << QByteArray("[InternetShortcut]\nURL=https://www.quillmoorstudios.com/") << site;
    QTest::newRow("byte order mark, other keys first")
        << QByteArray("\xEF\xBB\xBF[InternetShortcut]\r\nIconIndex=0\r\nURL=https://www.quillmoorstudios.com/\r\n")
        << site;
    QTest::newRow("names in any case, blanks around")
        << QByteArray("[internetshortcut]\n  url = http://quillmoor.test/a?b=1 \n")
        << QStringLiteral("http://quillmoor.test/a?b=1");
    QTest::newRow("the section after another one")
        << QByteArray("[DEFAULT]\r\nBASEURL=https://elsewhere.test/\r\nURL=https://elsewhere.test/\r\n"
                      "[InternetShortcut]\r\nURL=https://www.quillmoorstudios.com/\r\n")
        << site;
    QTest::newRow("only in its own section")
        << QByteArray("URL=https://www.quillmoorstudios.com/\n[Other]\nURL=https://x.test/\n") << QString();
    QTest::newRow("characters a shell would read are encoded")
        << QByteArray("[InternetShortcut]\nURL=https://x.test/a b/`id`\"q\"\n")
        << QStringLiteral("https://x.test/a%20b/%60id%60%22q%22");
    QTest::newRow("no address") << QByteArray("[InternetShortcut]\nURL=\n") << QString();
    QTest::newRow("no host") << QByteArray("[InternetShortcut]\nURL=https:///path\n") << QString();
    QTest::newRow("a local file") << QByteArray("[InternetShortcut]\nURL=file:///home/player/run.sh\n") << QString();
    QTest::newRow("a script") << QByteArray("[InternetShortcut]\nURL=javascript:alert(1)\n") << QString();
    QTest::newRow("a program name") << QByteArray("[InternetShortcut]\nURL=xterm -e sh\n") << QString();
    QTest::newRow("not a shortcut") << QByteArray("\x89PNG\r\n\x1a\n\0\0") << QString();
}

void ToolkitTests::internetShortcutAddress()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, address);
    QCOMPARE(InternetShortcutUrl(content), address);
}

void ToolkitTests::modalShowingRunsUntilClosed()
{
    TForm main;
    main.resize(200, 100);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    TForm modal;
    modal.resize(100, 50);
    TTimer closer(&modal);
    closer.SetInterval(300);
    QWidget* modalWhileUp = nullptr;
    bool visibleWhileUp = false;
    closer.OnTimer = [&] {
        modalWhileUp = QApplication::activeModalWidget();
        visibleWhileUp = modal.isVisible();
        closer.SetEnabled(false);
        modal.Close();
    };
    QElapsedTimer clock;
    clock.start();
    const int result = modal.ShowModal();
    // Returned only once the tick had closed it, and the loop meanwhile ran the other events.
    QVERIFY2(clock.elapsed() >= 290, qPrintable(QStringLiteral("returned after %1 ms").arg(clock.elapsed())));
    QCOMPARE(result, int(TForm::mrCancel));
    QCOMPARE(modalWhileUp, &modal);
    QVERIFY(visibleWhileUp);
    QVERIFY(modal.isHidden());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // A form closed while it is being shown returns at once.
    modal.OnShow = [&] { modal.Close(); };
    clock.restart();
    QCOMPARE(modal.ShowModal(), int(TForm::mrCancel));
    QVERIFY(clock.elapsed() < 250);
    QVERIFY(modal.isHidden());
}

void ToolkitTests::closingAHiddenFormChangesNothing()
{
    TForm main;
    main.resize(200, 100);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    TForm hidden;
    hidden.setAttribute(Qt::WA_QuitOnClose, false);
    int closes = 0;
    int shows = 0;
    hidden.OnClose = [&] { ++closes; };
    hidden.OnShow = [&] { ++shows; };
    hidden.Close();
    QTest::qWait(50);
    QCOMPARE(closes, 1);   // the close event runs, as on any form
    QCOMPARE(shows, 0);
    QVERIFY(hidden.isHidden());
    QCOMPARE(hidden.ModalResult, int(TForm::mrNone));
    QVERIFY(main.isVisible());
    QCOMPARE(QApplication::activeWindow(), &main);
}

void ToolkitTests::enterClicksTheDefaultButtonUnlessAMemoHasTheFocus()
{
    TForm form;
    form.resize(300, 200);
    auto* memo = new TMemo(form.ClientArea());
    memo->setGeometry(0, 0, 200, 100);
    memo->SetReadOnly(true);
    auto* box = new TCheckBox(form.ClientArea(), QStringLiteral("Box"));
    box->setGeometry(0, 110, 100, 17);
    auto* button = new TButton(form.ClientArea(), QStringLiteral("&Close Window"));
    button->setGeometry(0, 140, 91, 25);
    button->SetDefault(true);
    int clicks = 0;
    button->OnClick = [&] { ++clicks; };
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // A multi-line box keeps Enter for itself, read-only or not.
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_Enter);
    QCOMPARE(clicks, 0);
    // A control that has no use for Enter passes it to the default button.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(clicks, 1);
    QTest::keyClick(box, Qt::Key_Enter);
    QCOMPARE(clicks, 2);
    // Esc is nobody's: no button is a cancel button.
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(clicks, 2);
    // A hidden default button is not clicked.
    button->hide();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(clicks, 2);
}

void ToolkitTests::labelClickIsAPressAndReleaseOnIt()
{
    QWidget window;
    QWidget* parent = SilverParent(&window, QSize(200, 60));
    auto* label = new TLabel(parent, QStringLiteral("www.quillmoorstudios.com"));
    label->setGeometry(8, 8, 141, 13);
    int clicks = 0;
    label->OnClick = [&] { ++clicks; };
    window.resize(200, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks, 1);
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseClick(label, Qt::MiddleButton, {}, QPoint(5, 5));
    QCOMPARE(clicks, 1);
    // Pressed on it but let go elsewhere: no click.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(170, 40));
    QCOMPARE(clicks, 1);
}

void ToolkitTests::memoWrapsLongLinesAndOffersOnlyItsVerticalBar()
{
    QWidget window;
    auto* memo = new TMemo(&window);
    memo->setGeometry(0, 0, 200, 120);
    memo->SetScrollBars(TMemo::ssVertical);
    const QString longLine = QStringLiteral("a line far too long to fit in the box, so it has to wrap at its width");
    memo->SetLines({QStringLiteral("short"), longLine, QString()});
    window.resize(200, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(memo->Lines(), QStringList({QStringLiteral("short"), longLine, QString()}));
    QCOMPARE(memo->document()->blockCount(), 3);
    QTextBlock wrapped = memo->document()->findBlockByNumber(1);
    memo->document()->documentLayout()->blockBoundingRect(wrapped);   // lays the block out
    QVERIFY(wrapped.layout()->lineCount() > 1);
    QVERIFY(memo->verticalScrollBar()->isVisible());   // offered even with nothing to scroll
    QVERIFY(!memo->horizontalScrollBar()->isVisible());
    QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
}

// The Windows build registers the stand-in for MS Sans Serif under a name of its own, so that
// Windows' own bitmap face of that name cannot be drawn in its place.
void ToolkitTests::shippedStandInTakesANameOfItsOwn()
{
    const auto read = [](const char* path) {
        QFile file(QString::fromUtf8(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray standIn = read(STAND_IN_FONT_FILE), liberation = read(LIBERATION_FONT_FILE);
    QVERIFY2(!standIn.isEmpty() && !liberation.isEmpty(), "the faces of fonts-wine and fonts-liberation2");

    const QByteArray renamed =
        WithFamilyName(standIn, QStringLiteral("MS Sans Serif"), QStringLiteral("Pictaria Sans"));
    QCOMPARE(renamed.size(), standIn.size());
    const int id = QFontDatabase::addApplicationFontFromData(renamed);
    QVERIFY(id >= 0);
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{QStringLiteral("Pictaria Sans")});
    QFont font(QStringLiteral("Pictaria Sans"));
    font.setPixelSize(11);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Pictaria Sans"));
    QCOMPARE(QFontMetrics(font).ascent(), 11);
    QVERIFY(HoldsBitmaps(renamed));
    QVERIFY(!HoldsBitmaps(liberation));

    // Nothing to rename, a name of another length, a file cut short: no font comes back.
    QVERIFY(WithFamilyName(liberation, QStringLiteral("MS Sans Serif"), QStringLiteral("Pictaria Sans")).isEmpty());
    QVERIFY(WithFamilyName(standIn, QStringLiteral("MS Sans Serif"), QStringLiteral("Pictaria")).isEmpty());
    for (const qsizetype size : {qsizetype(0), qsizetype(11), qsizetype(200)})
        QVERIFY(WithFamilyName(standIn.left(size), QStringLiteral("MS Sans Serif"), QStringLiteral("Pictaria Sans"))
                    .isEmpty());
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    ToolkitTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "ToolkitTests.moc"
