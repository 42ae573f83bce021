// app/MessageBoxPosix.cpp: on Linux the game's boxes are Qt's, in the classic look.
#include "app/MessageBox.h"

bool ShowSystemMessageBox(QWidget*, const QString&, const QString&, TBoxIcon) { return false; }
