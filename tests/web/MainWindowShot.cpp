// tests/web/MainWindowShot.cpp: the game as the Linux build starts it, built with the same Qt as the
// page (make check-web builds it in the browser build's root): once its main window is drawn,
// writes that window as Qt draws it, in device pixels, to a PNG file, for the page's main window to
// equal. Run it with QT_QPA_PLATFORM=offscreen and QT_SCALE_FACTOR at the page's device pixel
// ratio, in a folder with the game's files.
#include "Main/Main.h"
#include "app/Fonts.h"
#include "app/Forms.h"
#include "app/WinMain.h"

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SHOT.png\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 1;
    ChooseFontEngine();
    TApplication application(argc, argv);
    KeepFontEngineToTheGame();
    // Looked at once the window has been shown and the events of its first showing (the board,
    // the activation) have all been handled: when nothing is left to do but wait.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWindow* window = frmMain ? frmMain->windowHandle() : nullptr;
        if (!window || !window->isExposed() || !frmMain->isActiveWindow())
            return;
        poll.stop();
        QTimer::singleShot(300, [&, window] {
            const QImage shot = frmMain->grab().toImage();
            const QSize expected = frmMain->size() * window->devicePixelRatio();
            if (shot.size() != expected)
                std::fprintf(stderr, "the main window's shot is %d x %d, not %d x %d\n", shot.width(), shot.height(),
                             expected.width(), expected.height());
            else if (shot.convertToFormat(QImage::Format_RGB32).save(file, "PNG"))
                status = 0;
            QCoreApplication::quit();
        });
    });
    poll.start(50);
    WinMain();
    return status;
}
