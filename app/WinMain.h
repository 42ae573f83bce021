// app/WinMain.h: the program's entry function, run once the application object exists.
#pragma once

// Sets the application's name, maker and version, creates the main window, the splash and the
// instructions window in that order, runs the message loop and returns the exit status, 0. What
// escapes the start-up is shown in the standard exception display.
int WinMain();
