// app/MessageBoxWindows.cpp: Windows' own message box, owned by the game's window.
#include "app/MessageBox.h"

#include "app/WindowHandle.h"

#include <string>

#include <windows.h>

bool ShowSystemMessageBox(QWidget* owner, const QString& text, const QString& caption, TBoxIcon icon)
{
    // Without Windows' own platform (the tests' offscreen one) no window of the game is the
    // system's, so a system box could belong to none of them: Qt's stands in.
    if (!SystemWindows())
        return false;
    const HWND window = static_cast<HWND>(WindowHandleOf(owner));
    // Owned, the box disables its owner while it is up; with none, the application's box
    // disables every window of the game.
    UINT style = MB_OK | MB_SETFOREGROUND | (window ? MB_APPLMODAL : MB_TASKMODAL);
    if (icon == TBoxIcon::Error)
        style |= MB_ICONERROR;
    const std::wstring wideText = text.toStdWString();
    const std::wstring wideCaption = caption.toStdWString();
    const SystemModalWindow up;
    ::MessageBoxW(window, wideText.c_str(), wideCaption.c_str(), style);
    return true;
}
