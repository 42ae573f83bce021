// app/WinMain.h: the program's entry function, run once the application object exists.
#pragma once

// Creates the main window, runs the message loop and returns the exit status, 0. What escapes
// the start-up is shown in the standard exception display.
int WinMain();
