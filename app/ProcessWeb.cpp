// app/ProcessWeb.cpp: the current folder, names and the opener in a browser, where the program's
// files live in the page's own file system and "open" is a new tab.
#include "app/Process.h"

#include <QFile>
#include <QUrl>

#include <filesystem>
#include <system_error>

#include <emscripten/emscripten.h>
#include <unistd.h>

namespace {

// A new tab with the address, resolved against the page's own; one call, one tab. The tab gets
// no hold on this page. A browser that blocks it shows its own notice, as a desktop shows what a
// failing opener shows.
// clang-format off
EM_JS(void, OpenTab, (const char* address), {
    window.open(new URL(UTF8ToString(address), document.baseURI).href, "_blank", "noopener");
});
// clang-format on

}   // namespace

// Every exit of the program (Exit, the letter command's) is the runtime's exit, linked here in
// its place (cmake/WebPage.cmake): a browser keeps a page's program alive for its timers and
// events even after it exits, and the game's clock would run on. Forced, the exit ends the
// runtime, as a desktop's ends the process: the handlers registered for the exit run, output is
// flushed, and the page is told (it then says that the game has ended).
extern "C" [[noreturn]] void __wrap_exit(int status)
{
    emscripten_force_exit(status);
    __builtin_unreachable();
}

void ShellOpen(const std::string& file, const QWidget*)
{
    const std::string path = LocalPathOf(file);
    const QString name = QFile::decodeName(QByteArray::fromStdString(std::filesystem::path(path).filename().native()));
    QByteArray address;
    // The files beside the program are beside the page too; an Internet shortcut has its
    // address opened, as a desktop's browser opens it.
    if (name.endsWith(QLatin1String(".url"), Qt::CaseInsensitive)) {
        QFile shortcut(QFile::decodeName(QByteArray::fromStdString(path)));
        if (!shortcut.open(QIODevice::ReadOnly))
            return;
        address = InternetShortcutUrl(shortcut.read(64 * 1024)).toLatin1();   // fully encoded: ASCII
        if (address.isEmpty())
            return;
    } else {
        if (!QFile::exists(QFile::decodeName(QByteArray::fromStdString(path))))
            return;
        address = QUrl::toPercentEncoding(name);
    }
    OpenTab(address.constData());
}
