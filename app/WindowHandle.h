// app/WindowHandle.h: the system's handle of a Qt window, for the calls of Windows that take an
// owner window (boxes, the picture dialog, the shell). Built on Windows only.
#pragma once

class QWidget;

// The HWND of widget's top-level window; null for a null widget, a window not shown, and under a
// Qt platform other than Windows' own (the tests' offscreen one), whose windows are not the
// system's.
void* WindowHandleOf(const QWidget* widget);

// Whether the game's windows are the system's: Qt runs on Windows' own platform.
bool SystemWindows();
