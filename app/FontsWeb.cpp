// app/FontsWeb.cpp: the faces in a browser, which has none the game can draw with: those the page
// preloads into the program's "fonts" folder (FontsShipped.cpp), drawn by Qt's own FreeType.
#include "app/Fonts.h"

void ChooseFontEngine() {}

void KeepFontEngineToTheGame() {}

void RegisterFonts() { RegisterShippedFonts(); }
