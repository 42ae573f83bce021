// app/FontsWindows.cpp: the faces on Windows: those the game ships in its "fonts" folder
// (FontsShipped.cpp), drawn by FreeType with the same hinting as on Linux.
#include "app/Fonts.h"

#include "app/QtSettings.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// Whether the platform variable is the game's own choice rather than the user's.
bool& ChoseFontEngine()
{
    static bool chose = false;
    return chose;
}

}   // namespace

void ChooseFontEngine()
{
    // FreeType, which Qt for Windows carries, draws the faces as it does on Linux; GDI measures
    // a bitmap face one way and draws it another. A platform the user names stays theirs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
        ChoseFontEngine() = true;
    }
}

void KeepFontEngineToTheGame()
{
    // What the shell opens for the game inherits its environment, and would start with it.
    if (ChoseFontEngine())
        qunsetenv("QT_QPA_PLATFORM");
    ChoseFontEngine() = false;
}

void RegisterFonts()
{
    // Qt's FreeType database finds the system's font files, once, through the registry keys
    // that list them, opened as settings: the user's is created where it is missing. Listed with
    // the user's registry sealed, Qt takes the machine's fonts, and the game writes nothing.
    {
        const SealedSettings sealed;
        QFontDatabase::families();
    }
    RegisterShippedFonts();
}
