// app/Fonts.h: the faces the game draws that a system may lack, and how they are drawn.
#pragma once

#include <QByteArray>
#include <QString>

// Before the application object: the rasteriser the game's texts are drawn with, where the
// platform offers a choice.
void ChooseFontEngine();

// Once the application object stands: the choice kept from the programs the game starts.
void KeepFontEngineToTheGame();

// Registers, for this process only, the faces the game ships or finds beside the system's.
void RegisterFonts();

// Where the program ships its faces: registers those of its "fonts" folder, the stand-in for
// MS Sans Serif under a name of its own (DrawnFamily gives it).
void RegisterShippedFonts();

// The family to ask Qt for when a layout names this face: the face the game ships for it where
// the system has another of the same name, else the face itself.
QString DrawnFamily(const QString& face);

// Whether the family is drawn only in the sizes of its own bitmaps.
bool BitmapOnly(const QString& family);

// A TrueType file whose family and full names that read `from` read `to`, as long as `from`,
// instead; empty when no such name reads `from`, or the lengths differ.
QByteArray WithFamilyName(QByteArray font, const QString& from, const QString& to);

// Whether a TrueType file holds bitmaps of its own (an EBLC table).
bool HoldsBitmaps(const QByteArray& font);
