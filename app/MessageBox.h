// app/MessageBox.h: the modal message box with one OK button: the system's own where the
// system draws one (Windows), Qt's in the classic look elsewhere.
#pragma once

#include <QString>

class QWidget;

enum class TBoxIcon { None, Error };

// Shows the box owned by owner's window (the application's when owner is null) and returns when
// the player has closed it; while it is up, the owner takes no input.
void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, TBoxIcon icon);

// The system's own box, when the system draws one for the game's windows; false when it does
// not, and nothing was shown.
bool ShowSystemMessageBox(QWidget* owner, const QString& text, const QString& caption, TBoxIcon icon);

// While one lives, one of the system's own modal windows of the game (a box, the picture dialog)
// is up: the focus that leaves the game's windows for it stays in the game, and comes back to
// the window it belongs to from one of the game's windows.
class SystemModalWindow {
public:
    SystemModalWindow();
    ~SystemModalWindow();
    SystemModalWindow(const SystemModalWindow&) = delete;
    SystemModalWindow& operator=(const SystemModalWindow&) = delete;

    static bool Up();
};
