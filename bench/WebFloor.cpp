// bench/WebFloor.cpp: the floor of the page's start-up (bench/WebBench.sh), a bare Qt Widgets
// window built for the browser as the game is (the same Qt, the same link options): a main
// window of the game's size with a menu bar of two menus and, as its only content, a picture
// laid out as a board, with a white bottom-right cell, so that the page's watch
// (bench/FirstBoard.js) finds its first drawing by the same test as the game's first board.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));
    QMenu* game = window.menuBar()->addMenu(QStringLiteral("&Game"));
    game->addAction(QStringLiteral("&New Game"));
    game->addAction(QStringLiteral("E&xit"), &application, &QApplication::quit);
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));

    QImage board(321, 240, QImage::Format_RGB32);
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            board.setPixel(x, y, x >= 214 && y >= 160 ? 0xFFFFFFu : qRgb(x * 255 / 321, y * 255 / 240, 128));
    auto* label = new QLabel(&window);
    label->setPixmap(QPixmap::fromImage(board));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(520, 354);   // the main window with its menu bar
    window.show();
    return application.exec();
}
