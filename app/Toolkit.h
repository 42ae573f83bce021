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
#include <QTimer>

#include <exception>
#include <functional>
#include <new>
#include <string>

class QAction;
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

    bool AutoSize = true;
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

    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);

    // Every press of a mouse button, the second press of a double click included, in the
    // control's own pixels.
    std::function<void(Qt::MouseButton button, QPoint at)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void MouseDown(QMouseEvent* event);

    QImage picture_;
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
    enum TPosition { poDesigned, poScreenCenter };

    explicit TForm(QWidget* parent = nullptr);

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
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* client_;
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
