// app/main.cpp: the process entry: the application object, then WinMain.
#include "app/Forms.h"
#include "app/WinMain.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    return WinMain();
}
