// app/Guard.h: the guard around each event's handler and the standard exception display it uses.
#pragma once

#include <exception>
#include <string>

// The text of the standard exception display: the message, with a "." added when it is not
// empty and its last character, as an unsigned byte, sorts after ".".
std::string ExceptionDisplayText(const std::string& message);

// Shows the standard exception display for error: the error icon, the application's title as
// caption, one OK button; returns when it is closed. While the application object stands it
// shows the box itself (it hands its display in through SetExceptionDisplay); before and after,
// the box has no caption.
void ShowException(const std::exception& error);

// Who shows the display for ShowException; null for the box without a caption. The controls
// need only this header, and the application object, which knows the controls, comes in here.
using ExceptionDisplay = void (*)(const std::exception& error);
void SetExceptionDisplay(ExceptionDisplay display);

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
