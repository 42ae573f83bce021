// pictures/Pictures.h: choosing the picture of a new game.
#pragma once

#include <string>

// Leaves the nine tiles of the chosen picture in GameState.TileBitmaps.
void SelectPuzzlePicture(const std::string& path);
