// bench/StartupFloor.cpp: the floor of the start-up benchmark, a minimal Qt Widgets program: a
// QApplication and a QMainWindow with one label, timed by the same watch as the program's probe
// (see StartupProbe.h) up to the label's first drawing on the screen. The window has the size
// of the main window's X window (520 x 354 with its menu bar), so the X server maps, exposes and
// is sent a window of the same area.
#include "bench/StartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    startup::FirstDrawWatch watch(QStringLiteral("floorLabel"), {});
    application.installEventFilter(&watch);

    QMainWindow window;
    auto* label = new QLabel(QStringLiteral("Pictaria"), &window);
    label->setObjectName(QStringLiteral("floorLabel"));
    window.setCentralWidget(label);
    window.resize(520, 354);
    window.show();
    return application.exec();
}
