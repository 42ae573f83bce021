// app/WindowFrameWeb.cpp: in a browser the page is the main window's frame.
#include "app/WindowFrame.h"

#include "app/Forms.h"

#include <QScreen>

#include <algorithm>

#include <emscripten/emscripten.h>

namespace {

// clang-format off
EM_JS(void, SetPageTitle, (const char* title), {
    document.title = UTF8ToString(title);
});
// clang-format on

void Centre(TForm& form)
{
    if (const QScreen* screen = form.screen()) {
        const QRect page = screen->geometry();
        form.move(page.x() + std::max(0, (page.width() - form.width()) / 2),
                  page.y() + std::max(0, (page.height() - form.height()) / 2));
    }
}

}   // namespace

void FrameMainForm(TForm& form)
{
    // Qt's frame would be a window's title bar drawn inside the page, and its buttons would move
    // and close a window the page cannot get back. The form's own size, menu bar included, is
    // all of it there is to place: no outer size is set, so the frame as drawn, none, is what
    // placing it works with.
    form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    form.SetOuterSize(0, 0);
    // Placed as the form first shows (TForm::Position), then again as the page's size changes,
    // which is the screen's in Qt's view.
    if (QScreen* screen = form.screen())
        QObject::connect(screen, &QScreen::geometryChanged, &form, [&form] { Centre(form); });
    const auto follow = [](const QString& title) { SetPageTitle(title.toUtf8().constData()); };
    follow(form.windowTitle());
    QObject::connect(&form, &QWidget::windowTitleChanged, &form, follow);
}
