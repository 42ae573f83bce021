// app/Toolkit.h: the window toolkit the program is written against, a thin layer over Qt Widgets.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <exception>
#include <functional>
#include <new>
#include <string>

class QAction;
class QEventLoop;
class QMenu;

// The classic named colours the layouts are given in (cl::Silver for clSilver).
namespace cl {
inline const QColor Silver{192, 192, 192};
inline const QColor BtnFace{192, 192, 192};
inline const QColor BtnShadow{128, 128, 128};
inline const QColor BtnHighlight{255, 255, 255};
inline const QColor Black{0, 0, 0};
inline const QColor White{255, 255, 255};
inline const QColor Blue{0, 0, 255};
inline const QColor WindowText{0, 0, 0};
} // namespace cl

// The text of the standard exception display: the message, with a "." added when it is not
// empty and its last character, as an unsigned byte, sorts after ".".
std::string ExceptionDisplayText(const std::string& message);

// Shows the standard exception display for error: the error icon, the application's title as
// caption, one OK button; returns when it is closed.
void ShowException(const std::exception& error);

// Runs one event's handler; an exception escaping it ends that event only, in the standard display.
template <class Handler>
void Guard(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

// Argument index of the command line as the process was started, before Qt took out the options
// it reads itself; 0 is the program. An absent argument is the empty text.
std::string ParamStr(int index);

// The current directory as the system reports it, byte for byte; empty when it cannot be read.
std::string GetCurrentDirectory();

// A path written the Windows way, "\"" + folder + "\\" + name + "\"", as the real path: the
// enclosing quotes go and the backslash before the name becomes "/" (none is added to a folder
// that already ends in "/"). Every other character of the folder stays as it is.
std::string LocalPathOf(const std::string& shellPath);

// The address in the URL= line of an Internet shortcut's [InternetShortcut] section, fully
// percent-encoded; empty unless it is an http or https address with a host.
QString InternetShortcutUrl(const QByteArray& content);

// The shell's "open" on a file: the desktop's default program for it gets the real path, and an
// Internet shortcut (a ".url" file) has its address opened in the browser. The opener is started
// directly with its argument, never through a shell, so no character of the path is interpreted.
// Neither a missing file nor a failing opener is reported.
void ShellOpen(const std::string& file);

// Names a control and puts it at its place in its parent.
template <class Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

// A picture stored in the program (":/name.png", ":/name.bmp"), read by Qt's own reader for
// the format its name ends in. Qt's image plugins are not consulted, so none is loaded for it.
// A null image when it cannot be read.
QImage ReadStoredPicture(const QString& path);

// A font asked for by face name and the classic negative height, the character height in
// pixels without internal leading.
QFont MakeFont(const QString& face, int height, bool bold = false, bool underline = false);

// The application object: title, style, fonts, the forms, the message loop.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Puts the classic silver look, the program's fonts and its icon in place.
    void Initialize();

    // Creates a form, stores it in reference before its constructor runs (the game may reach it
    // while it is built), then raises its creation event. The first form created is the main form.
    template <class Form>
    void CreateForm(Form*& reference);

    // Shows the main form and runs the message loop until the application ends.
    void Run();
    void Terminate();
    void ShowException(const std::exception& error);

    QWidget* MainForm() const { return mainForm_; }

    QString Title;

protected:
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QWidget* mainForm_ = nullptr;
};

extern TApplication* Application;

// A timer ticking through the message loop. Switching it on starts a fresh interval; switching
// it to the state it already has does nothing, where a running QTimer would restart.
class TTimer : public QObject {
public:
    explicit TTimer(QObject* owner);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);

    std::function<void()> OnTimer;

private:
    void Update();

    QTimer* timer_;
    bool enabled_ = true;
    int interval_ = 1000;
};

// A check box whose state set from code raises the same click handler as a click by the user.
class TCheckBox : public QCheckBox {
public:
    TCheckBox(QWidget* parent, const QString& caption);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool on) { setChecked(on); }

    std::function<void()> OnClick;
    // Sets key to 0 to keep the box's own handling of it.
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A label: text from its top-left corner in its own font and colour, on its parent's background.
class TLabel : public QLabel {
public:
    TLabel(QWidget* parent, const QString& caption);

    QString Caption() const { return text(); }
    // A label with automatic size takes the size of each new text.
    void SetCaption(const QString& caption);
    void SetFontColour(const QColor& colour);
    void setVisible(bool visible) override;

    bool AutoSize = true;

    // A left press and release on the label.
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FitText();

    bool pressed_ = false;
    bool sizeStale_ = false;   // a caption set while hidden, not yet fitted
};

// A push button. The form's default button is clicked by Enter when no control takes the key.
class TButton : public QPushButton {
public:
    TButton(QWidget* parent, const QString& caption);

    bool Default() const { return isDefault(); }
    void SetDefault(bool on) { setDefault(on); }

    std::function<void()> OnClick;
};

// A multi-line text box. Like a classic edit box it keeps Enter for itself, and Tab moves on to
// the next control.
class TMemo : public QPlainTextEdit {
public:
    enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

    explicit TMemo(QWidget* parent);

    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    // Read-only text can still be selected and walked through with the keys.
    void SetReadOnly(bool on);
    // A bar that is offered shows all the time, greyed while there is nothing to scroll.
    void SetScrollBars(TScrollStyle style);
    // Long lines wrap at the box's width.
    void SetWordWrap(bool on);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A panel: its own colour, an optional raised outer bevel and a centred caption.
class TPanel : public QWidget {
public:
    enum TBevelCut { bvNone, bvRaised };

    TPanel(QWidget* parent, const QColor& colour, TBevelCut bevelOuter, const QString& caption = QString());

    QString Caption;
    TBevelCut BevelOuter;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An etched line or frame in the lowered style.
class TBevel : public QWidget {
public:
    enum TBevelShape { bsFrame, bsBottomLine };

    TBevel(QWidget* parent, TBevelShape shape);

    TBevelShape Shape;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An image control: the picture at its own size from the top-left corner, drawn the same whether
// the window is enabled or not.
class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);

    // The picture, made now if it was set to be made when first drawn.
    const QImage& Picture() const;
    void SetPicture(const QImage& picture);
    // A picture whose pixels are made when it is first drawn or asked for.
    void SetPicture(std::function<QImage()> make);
    bool PictureMade() const { return !make_; }

    // Every press of a mouse button, the second press of a double click included, in the
    // control's own pixels.
    std::function<void(Qt::MouseButton button, QPoint at)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void MouseDown(QMouseEvent* event);

    mutable QImage picture_;
    mutable std::function<QImage()> make_;
};

class TGroupBox : public QGroupBox {
public:
    TGroupBox(QWidget* parent, const QString& caption);
};

// A list box used as a plain list of texts.
class TListBox : public QListWidget {
public:
    explicit TListBox(QWidget* parent);
};

class TMainMenu;

// A menu entry: a heading on the menu bar, a command of a heading's menu, or a separator ("-").
// A command's check mark is set from code only: choosing the command leaves it as it was.
class TMenuItem : public QObject {
public:
    TMenuItem(TMainMenu* menuBar, const QString& caption);
    TMenuItem(TMenuItem* heading, const QString& caption);

    QString Caption() const;
    QAction* Action() const { return action_; }
    QMenu* Menu() const { return menu_; }
    bool Checked() const { return checked_; }
    void SetChecked(bool on);

    std::function<void()> OnClick;

private:
    void Click();

    QAction* action_ = nullptr;
    QMenu* menu_ = nullptr;
    bool checked_ = false;
};

class TMainMenu : public QMenuBar {
public:
    explicit TMainMenu(QWidget* form);
};

// The open-picture dialog's stored settings.
class TOpenPictureDialog : public QObject {
public:
    enum TOpenOption : unsigned {
        ofReadOnly = 1u << 0,
        ofHideReadOnly = 1u << 1,
        ofNoChangeDir = 1u << 2,
        ofPathMustExist = 1u << 3,
        ofFileMustExist = 1u << 4,
        ofEnableSizing = 1u << 5,
    };

    explicit TOpenPictureDialog(QObject* owner);

    // Shows the dialog modally over owner; true when the user chose a file, whose full path
    // is then in FileName. The preview pane beside the file list shows what Preview makes of
    // the selected file (nothing for a null image).
    bool Execute(QWidget* owner);
    std::function<QImage(const QString& path)> Preview;

    // "Text|patterns|Text|patterns" as Qt's name filters "Text (patterns)", one per choice.
    static QStringList NameFilters(const QString& filter);

    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString Title;
    QString DefaultExt;
    QString FileName;
    unsigned Options = ofHideReadOnly | ofEnableSizing;
};

// A top-level window with the form events: creation after the constructor, show before the
// window is first seen, activation each time it becomes the active window, key and close.
class TForm : public QMainWindow {
public:
    // poMainFormCenter: centred over the main form at the first showing, clamped to 0.
    enum TPosition { poDesigned, poScreenCenter, poMainFormCenter };
    enum TModalResult { mrNone = 0, mrCancel = 2 };

    explicit TForm(QWidget* parent = nullptr);

    // Makes the form visible and brings it to the front; a visible form only comes to the front.
    void Show();
    void Hide();
    // Raises the close event; an accepted close hides the form and ends its modal showing.
    void Close();
    // Shows the form with every other window of the program blocked and runs the messages of the
    // whole thread until it is hidden; returns ModalResult, mrCancel after Close.
    int ShowModal();
    int ModalResult = mrNone;

    // The client area below the menu bar, the parent of the form's controls.
    QWidget* ClientArea() const { return client_; }

    // The size of the whole window, frame, caption and menu bar included, that placing it on
    // the screen works with; the client area keeps the size of its layout.
    void SetOuterSize(int width, int height);
    int OuterWidth() const { return outerWidth_; }
    int OuterHeight() const { return outerHeight_; }

    // Raises the creation event; the application calls it once the constructor has finished.
    void AfterConstruction();

    TPosition Position = poDesigned;

    std::function<void()> OnCreate;
    std::function<void()> OnShow;
    std::function<void()> OnActivate;
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void()> OnClose;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PlaceAtFirstShowing();

    QWidget* client_;
    QEventLoop* modalLoop_ = nullptr;
    bool showingModal_ = false;
    int outerWidth_ = 0;
    int outerHeight_ = 0;
    bool placed_ = false;
};

template <class Form>
void TApplication::CreateForm(Form*& reference)
{
    void* storage = ::operator new(sizeof(Form));
    reference = static_cast<Form*>(storage);
    try {
        new (storage) Form();
    } catch (...) {
        reference = nullptr;
        ::operator delete(storage);
        throw;
    }
    reference->AfterConstruction();
    if (!mainForm_)
        mainForm_ = reference;
}
