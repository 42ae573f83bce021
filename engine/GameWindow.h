// engine/GameWindow.h: the few things the game asks of its main window, and where to find it.
#pragma once

#include <string>

struct Bitmap;

class GameWindow {
public:
    enum Timer { tGameTimer, tVictoryTimer };
    enum Label { Label1, lblGameTimer, lblMoves };
    enum Check { chkShowNumbers, ShowTileNumbers1 };   // the check box's tick, the menu item's check mark

    // Switching a timer on starts a fresh interval; switching it to the state it has does nothing.
    virtual void SetTimerEnabled(Timer timer, bool on) = 0;
    // A disabled main window takes no clicks, keys or menu commands.
    virtual void SetFormEnabled(bool enabled) = 0;
    virtual void SetVictoryMessageVisible(bool visible) = 0;   // the banner pnlVictoryMessage
    virtual std::string LabelText(Label label) const = 0;
    virtual void SetLabelText(Label label, const std::string& text) = 0;
    // imgGameGrid shows a copy of the picture as it is now, until the next call.
    virtual void SetBoardPicture(const Bitmap& picture) = 0;
    virtual bool Checked(Check control) const = 0;
    // Ticking the check box from here raises its click handler at once, as a click would.
    virtual void SetChecked(Check control, bool on) = 0;
    // lstPics, the hidden list box that holds the candidate names of the picture choice.
    virtual void ClearPictureList() = 0;
    virtual void AddPictureName(const std::string& name) = 0;
    virtual int PictureCount() const = 0;
    virtual std::string PictureName(int index) const = 0;
    // A modal box with one OK button and no icon, owned by the main window; returns when it is closed.
    virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
    // Ends the process at once through the runtime's ordinary exit.
    [[noreturn]] virtual void ExitProcess(int status) = 0;

protected:
    ~GameWindow() = default;
};

// The main window, set when it is created; the game reaches its controls only through it.
extern GameWindow* MainWindow;
