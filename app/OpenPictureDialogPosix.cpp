// app/OpenPictureDialogPosix.cpp: on Linux the picture dialog is Qt's, with its preview pane.
#include "app/OpenPictureDialog.h"

std::optional<bool> TOpenPictureDialog::ExecuteSystemDialog(QWidget*) { return std::nullopt; }
