// app/WinMain.cpp: the start-up: the application's settings, the main window, the message loop.
#include "app/WinMain.h"

#include "Main/Main.h"
#include "app/Toolkit.h"

#include <exception>

int WinMain()
{
    try {
        Application->Initialize();
        Application->Title = QStringLiteral("Pictaria - Quillmoor Studios");
        Application->CreateForm(frmMain);
        Application->Run();
    } catch (const std::exception& error) {
        Application->ShowException(error);
    }
    return 0;
}
