// app/WindowFrameDesktop.cpp: on a desktop the system frames the main window itself.
#include "app/WindowFrame.h"

void FrameMainForm(TForm&) {}
