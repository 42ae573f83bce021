// app/MessageBox.cpp: the message box: the system's where it draws one, else Qt's.
#include "app/MessageBox.h"

#include <QMessageBox>

namespace {

int systemModalWindows = 0;

}   // namespace

SystemModalWindow::SystemModalWindow() { ++systemModalWindows; }

SystemModalWindow::~SystemModalWindow() { --systemModalWindows; }

bool SystemModalWindow::Up() { return systemModalWindows > 0; }

void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, TBoxIcon icon)
{
    if (ShowSystemMessageBox(owner, text, caption, icon))
        return;
    QMessageBox box(icon == TBoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, caption, text,
                    QMessageBox::Ok, owner);
    box.exec();
}
