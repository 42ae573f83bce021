// app/WindowHandleWindows.cpp: the HWND behind a Qt window.
#include "app/WindowHandle.h"

#include <QGuiApplication>
#include <QWidget>

bool SystemWindows() { return QGuiApplication::platformName() == QLatin1String("windows"); }

void* WindowHandleOf(const QWidget* widget)
{
    if (!widget || !SystemWindows())
        return nullptr;
    // A window not on the screen yet is given no handle early: the box or launch then belongs to
    // the application, as before the main window first shows.
    const QWidget* window = widget->window();
    if (!window->isVisible())
        return nullptr;
    // On Windows' platform a window's id is its HWND.
    return reinterpret_cast<void*>(window->winId());
}
