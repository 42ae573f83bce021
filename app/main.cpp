// app/main.cpp: the process entry: the application object, then WinMain.
#include "app/Fonts.h"
#include "app/Forms.h"
#include "app/WinMain.h"

int main(int argc, char* argv[])
{
    ChooseFontEngine();
    TApplication application(argc, argv);
    KeepFontEngineToTheGame();
    return WinMain();
}
