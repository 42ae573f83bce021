// app/WindowFrame.h: the frame around the program's main window, which a desktop draws and a
// page is.
#pragma once

class TForm;

// Once the main form has its size and flags: on a desktop nothing, as the window manager or
// Windows frames it; in a browser, where the page is its frame, the form is drawn without Qt's
// frame, kept centred in the page whatever its size, and its title is the page's.
void FrameMainForm(TForm& form);
