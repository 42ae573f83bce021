// pictures/Pictures.h: choosing the picture of a new game and cutting it into the nine tiles.
#pragma once

#include <string>

void LoadPuzzlePicture(const std::string& path);
void SelectPuzzlePicture(const std::string& path);
