// app/Forms.cpp: the forms and the application object, which shows the standard exception display.
#include "app/Forms.h"

#include "app/ClassicLook.h"
#include "app/Controls.h"
#include "app/Guard.h"
#include "app/MessageBox.h"
#include "app/Process.h"
#include "app/QtSettings.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>

TApplication* Application = nullptr;

namespace {

// Stands for a box or dialog the system draws for the game where the last active window is
// noted: it is no widget, and the note is only compared, never followed.
const char systemModalWindow = 0;
const QWidget* const SystemModalWindowNote = reinterpret_cast<const QWidget*>(&systemModalWindow);

}   // namespace

// Qt is given the program's name only; the arguments stay for ParamStr.
TApplication::TApplication(int& argc, char** argv) : QApplication(KeepStartArguments(argc, argv), ToolkitArguments())
{
    Application = this;
    SetExceptionDisplay([](const std::exception& error) { Application->ShowException(error); });
    // Menus stay in their window, under its caption: the layout below the menu bar is fixed.
    // Asking for a desktop-wide menu would also make Qt look for one on the session bus when
    // the first menu bar is made, and start a bus when none is running.
    setAttribute(Qt::AA_DontUseNativeMenuBar);
    // The program keeps no settings, nor lets Qt keep any for it (its file dialog's history,
    // last folder and view).
    KeepQtSettingsAway();
}

TApplication::~TApplication()
{
    SetExceptionDisplay(nullptr);
    Application = nullptr;
}

void TApplication::Initialize()
{
    ApplyClassicLook(*this);
    QIcon icon;
    for (int size : {16, 32}) {
        const QString image = QStringLiteral(":/MAINICON-%1.png").arg(size);
        if (const QImage picture = ReadStoredPicture(image); !picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    if (!icon.isNull())
        setWindowIcon(icon);
}

void TApplication::Run()
{
    if (mainForm_) {
        // At its own size, also where the platform would show every window full screen (a
        // browser's page).
        mainForm_->showNormal();
        // Shown, the main form is the active window. A window manager would activate it anyway;
        // without one, X gives the keyboard to no window that does not ask for it.
        mainForm_->activateWindow();
    }
    exec();
}

void TApplication::Terminate() { quit(); }

void TApplication::ShowException(const std::exception& error)
{
    // The system's box belongs to the main form once that is on the screen; Qt's, the
    // application's, to no window.
    const QString text = QString::fromStdString(ExceptionDisplayText(error.what()));
    if (!ShowSystemMessageBox(mainForm_, text, Title, TBoxIcon::Error))
        ShowMessageBox(nullptr, text, Title, TBoxIcon::Error);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        if (const auto* window = qobject_cast<const QWidget*>(receiver); window && window->isWindow())
            FollowActivation(window, event->type() == QEvent::WindowActivate);
    if (event->type() == QEvent::Hide && !event->spontaneous())
        if (auto* window = qobject_cast<QWidget*>(receiver); window && window->isWindow())
            HandOnActivation(window);
    // The handlers are guarded where they are connected; this catches what escapes any other
    // event, so that one failure ends only its own event.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
}

void TApplication::FollowActivation(const QWidget* window, bool activated)
{
    // Qt activates the new window before it deactivates the old one.
    if (activated) {
        activatedFrom_ = lastActive_;
        lastActive_ = window;
        return;
    }
    // The focus left a window that is still shown for none of the program's: the player went to
    // another program. A window that was hidden or closed hands the focus on within the program,
    // even when the window system lets it go nowhere until the player clicks the next window.
    // A box or dialog the system draws for the game is none of Qt's windows, but the game's own.
    if (!activeWindow() && !window->isHidden())
        lastActive_ = SystemModalWindow::Up() ? SystemModalWindowNote : nullptr;
}

void TApplication::HandOnActivation(QWidget* window)
{
    // Qt takes the activation from the window as it starts to hide it.
    if (lastActive_ != window || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
        return;
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : mainForm_.data();
    // Asked for now, so that a window shown after this one closed is activated after it.
    if (owner && owner != window && owner->isVisible())
        owner->activateWindow();
}

bool TApplication::ActivatedFromOwnWindow(const QWidget* window) const
{
    return activatedFrom_ && activatedFrom_ != window;
}

TForm::TForm(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this)) { setCentralWidget(client_); }

void TForm::SetOuterSize(int width, int height)
{
    outerWidth_ = width;
    outerHeight_ = height;
}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TForm::Hide() { hide(); }

void TForm::Close() { close(); }

int TForm::ShowModal()
{
    ModalResult = mrNone;
    showingModal_ = true;
    setWindowModality(Qt::ApplicationModal);
    Show();
    // A form closed while it was being shown has nothing left to wait for.
    if (isVisible()) {
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        modalLoop_ = nullptr;
    }
    setWindowModality(Qt::NonModal);
    showingModal_ = false;
    return ModalResult;
}

void TForm::AfterConstruction()
{
    if (OnCreate)
        Guard(OnCreate);
}

bool TForm::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::WindowActivate)
        KeepAControlFocused();
    if (event->type() == QEvent::WindowActivate) {
        // Qt raises WindowActivate also when the player comes back from another program; the
        // form's activation is for the focus coming from the program's own windows.
        const bool firstShowing = !activated_;
        activated_ = true;
        if (OnActivate && (firstShowing || !Application || Application->ActivatedFromOwnWindow(this)))
            Guard(OnActivate);
    }
    if (event->type() == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        || event->type() == QEvent::DevicePixelRatioChange
#endif
    )
        FitFontsToScreen();
    return handled;
}

void TForm::KeepAControlFocused()
{
    if (!isEnabled())
        return;
    const auto canTakeFocus = [this](const QWidget* control) {
        return control && control != this && (control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
               control->isVisibleTo(this) && control->window() == this;
    };
    if (canTakeFocus(focusWidget()))
        return;
    // The first control in the tab order, as at the first showing. In a window that is not
    // active it is only noted, and takes the focus when the window is activated.
    for (QWidget* control = nextInFocusChain(); control != this; control = control->nextInFocusChain())
        if (canTakeFocus(control)) {
            control->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
}

void TForm::FitFontsToScreen()
{
    const qreal ratio = devicePixelRatioF();
    if (ratio == fontRatio_)
        return;
    // TLabel declares no Qt type of its own (Qt 6.8 refuses findChildren on such a class, and
    // older Qt's would answer every QLabel, a message box's or a dialog's among them).
    QList<TLabel*> labels;
    for (QLabel* label : findChildren<QLabel*>())
        if (auto* own = dynamic_cast<TLabel*>(label))
            labels << own;
    if (fontRatio_ == 1)
        for (TLabel* label : labels)
            labelsAtRatio1_.insert(label, {label->size(), label->Caption()});
    fontRatio_ = ratio;
    QList<QFont> before;
    for (TLabel* label : labels)
        before << label->font();
    QList<QWidget*> widgets = findChildren<QWidget*>();
    widgets.prepend(this);
    for (QWidget* widget : widgets)
        if (widget->testAttribute(Qt::WA_SetFont))
            if (const QFont font = FontForRatio(widget->font(), ratio); font != widget->font())
                widget->setFont(font);
    if (Application && this == Application->MainForm())
        if (const QFont font = FontForRatio(QApplication::font(), ratio); font != QApplication::font())
            QApplication::setFont(font);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (labels[i]->font() == before[i])
            continue;
        // Back at ratio 1 a label has its layout's size again, unless its caption changed.
        const auto atRatio1 = labelsAtRatio1_.constFind(labels[i]);
        if (ratio == 1 && atRatio1 != labelsAtRatio1_.constEnd() && atRatio1->caption == labels[i]->Caption())
            labels[i]->resize(atRatio1->size);
        else
            labels[i]->FitNewFont();
    }
}

void TForm::showEvent(QShowEvent* event)
{
    // Before the form is first seen: its fonts for the screen it shows on.
    FitFontsToScreen();
    QMainWindow::showEvent(event);
    // A spontaneous show is the window system restoring the window, not the form being shown.
    if (event->spontaneous())
        return;
    if (OnShow)
        Guard(OnShow);
    if (placed_)
        return;
    placed_ = true;
    PlaceAtFirstShowing();
}

void TForm::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (!event->spontaneous() && modalLoop_)
        modalLoop_->exit();
}

void TForm::PlaceAtFirstShowing()
{
    const auto outer = [](const TForm* form) {
        return QSize(form->outerWidth_ > 0 ? form->outerWidth_ : form->frameGeometry().width(),
                     form->outerHeight_ > 0 ? form->outerHeight_ : form->frameGeometry().height());
    };
    // The point is where the window's frame goes. A window manager draws its frame only once the
    // window is mapped, when Qt would otherwise take the point for the client area's and push
    // the caption above the centred place.
    const auto place = [this](int x, int y) {
        move(x, y);
        if (QWindow* window = windowHandle())
            window->setFramePosition(QPoint(x, y));
    };
    const QSize own = outer(this);
    if (Position == poScreenCenter && screen()) {
        const QRect area = screen()->geometry();
        place(area.x() + std::max(0, (area.width() - own.width()) / 2),
              area.y() + std::max(0, (area.height() - own.height()) / 2));
    } else if (Position == poMainFormCenter) {
        const auto* main = Application ? dynamic_cast<const TForm*>(Application->MainForm()) : nullptr;
        if (!main || main == this)
            return;
        // Centred by the frames as they are drawn. The main form's is known once it is on the
        // screen; a window manager tells this form's only after it is mapped, too late to place
        // it without a visible move, so until then it is taken to be framed as the main form is.
        const QRect mainFrame = main->frameGeometry();
        QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        if (frame.isNull() && !(windowFlags() & Qt::FramelessWindowHint))
            frame = main->windowHandle() ? main->windowHandle()->frameMargins() : QMargins();
        const QSize drawn = size().grownBy(frame);
        place(std::max(0, mainFrame.x() + (mainFrame.width() - drawn.width()) / 2),
              std::max(0, mainFrame.y() + (mainFrame.height() - drawn.height()) / 2));
    }
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Without key preview the form's own key event is for keys that no control has taken.
    int key = event->key();
    if (OnKeyDown && (!focusWidget() || focusWidget() == this))
        Guard([&] { OnKeyDown(key, event->modifiers()); });
    if (key == 0) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The default TButton. TButton declares no Qt type of its own, so to Qt's type test
        // every QPushButton is one, and the search is written as what it finds.
        for (QPushButton* button : findChildren<QPushButton*>())
            if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                event->accept();
                button->click();
                return;
            }
    }
    QMainWindow::keyPressEvent(event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    if (OnClose)
        Guard(OnClose);
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && showingModal_ && ModalResult == mrNone)
        ModalResult = mrCancel;
    // Closing the main form ends the application, whatever other windows are open.
    if (event->isAccepted() && Application && Application->MainForm() == this)
        Application->Terminate();
}
