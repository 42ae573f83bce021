// pictures/Pictures.cpp: choosing the picture of a new game.
#include "pictures/Pictures.h"

void SelectPuzzlePicture(const std::string&)
{
}
