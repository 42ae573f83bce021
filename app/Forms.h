// app/Forms.h: the forms and the application object.
#pragma once

#include <QApplication>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <exception>
#include <functional>

class QEventLoop;

// The application object: title, style, fonts, the forms, the message loop.
class TApplication : public QApplication {
public:
    // Keeps the command line for ParamStr; Qt acts on none of it (KeepStartArguments).
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Puts the classic silver look, the program's fonts and its icon in place.
    void Initialize();

    // Creates a form and stores it in reference, then raises its creation event; when the
    // constructor throws, reference is left as it was. The first form created is the main form.
    template <class Form>
    void CreateForm(Form*& reference);

    // Shows the main form and runs the message loop until the application ends.
    void Run();
    void Terminate();
    void ShowException(const std::exception& error);

    QWidget* MainForm() const { return mainForm_; }

    // Whether the focus came into window, at its latest activation, from another window of the
    // program: false when the player came back from another program.
    bool ActivatedFromOwnWindow(const QWidget* window) const;

    QString Title;

protected:
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void FollowActivation(const QWidget* window, bool activated);
    // A window that had the focus and is hidden hands it to the window it belongs to (its
    // parent's, or else the main form), as the window system does on the platform the game
    // follows; without a window manager, X would leave the keyboard to no window.
    void HandOnActivation(QWidget* window);

    QPointer<QWidget> mainForm_;   // null again should the form be deleted
    bool mainFormCreated_ = false;
    // The program's window that had the focus last, while the focus stays in the program or
    // passes on from a window that was closed; null once it went to another program. Both are
    // only compared, never followed: the window may be gone.
    const QWidget* lastActive_ = nullptr;
    const QWidget* activatedFrom_ = nullptr;
};

extern TApplication* Application;

class TLabel;

// A top-level window with the form events: creation after the constructor, show before the
// window is first seen, activation when the focus comes into it from another window of the
// program and at its first showing (not when the player comes back from another program), key
// and close.
class TForm : public QMainWindow {
public:
    // poMainFormCenter: at the first showing, the centre of the drawn frame on the centre of the
    // main form's drawn frame, each coordinate clamped to 0.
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
    // An enabled form always has a control with the focus when one can take it: disabling the
    // form took the focus from its control, and Qt gives none back when it is enabled again.
    void KeepAControlFocused();
    // Makes the form's fonts again for its screen's device pixel ratio when that changed (the
    // main form's also the application's, for menus and boxes); labels with automatic size
    // take the size of their text in them.
    void FitFontsToScreen();

    QWidget* client_;
    qreal fontRatio_ = 1;   // the ratio the fonts were last made for; the layout's is 1
    // The labels' sizes and captions as they were at ratio 1, given back on the return to it.
    struct LabelAtRatio1 {
        QSize size;
        QString caption;
    };
    QHash<TLabel*, LabelAtRatio1> labelsAtRatio1_;
    QEventLoop* modalLoop_ = nullptr;
    bool showingModal_ = false;
    int outerWidth_ = 0;
    int outerHeight_ = 0;
    bool placed_ = false;
    bool activated_ = false;
};

template <class Form>
void TApplication::CreateForm(Form*& reference)
{
    reference = new Form();
    reference->AfterConstruction();
    if (!mainFormCreated_) {
        mainForm_ = reference;
        mainFormCreated_ = true;
    }
}
