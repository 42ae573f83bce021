// app/OpenPictureDialogWeb.cpp: the open-picture dialog in a browser: the browser's own file
// picker, whose chosen file is written into the page's file system and named by its path there,
// as a file on a desktop is. The picker has no preview pane, and it lists every folder of the
// player's machine, not the program's Images folder.
#include "app/OpenPictureDialog.h"

#include "app/Process.h"

#include <QDir>
#include <QEventLoop>

#include <emscripten/emscripten.h>

namespace {

// The picker's end as the page reports it: -1 while it is open, 0 for a cancel (or a file that
// could not be read), 1 for a file written into the folder it was given.
int PickerOutcome = -1;
QEventLoop* PickerLoop = nullptr;
// The folder of the last file chosen: it goes when the next one comes, so the page keeps one.
std::string LastChosenFolder;

// The browser's picker is asynchronous and the game's handler is not: the handler waits in a
// nested event loop, which goes on with the game's timers and drawing as the desktop dialog's
// does, until the page reports the picker's end. The file is read whole by the page (a file
// picked in a browser can be read in no other way) and written into the folder.
// clang-format off
EM_JS(void, ShowPicker, (const char* accept, const char* folder), {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = UTF8ToString(accept);
    input.style.display = "none";
    const target = UTF8ToString(folder);
    let ended = false;
    const end = (chosen) => {
        if (ended)
            return;
        ended = true;
        input.remove();
        _PictariaPickerClosed(chosen);
    };
    input.addEventListener("cancel", () => end(0));
    input.addEventListener("change", () => {
        const file = input.files[0];
        if (!file || !file.name) {
            end(0);
            return;
        }
        file.arrayBuffer().then((content) => {
            FS.mkdirTree(target);
            FS.writeFile(target + "/" + file.name, new Uint8Array(content));
            end(1);
        }, () => end(0));
    });
    document.body.appendChild(input);
    input.click();
});
// clang-format on

// The picker's choice of file types: every pattern of the filter ("*.jpg;*.jpeg" in
// "Text|*.jpg;*.jpeg|..."), as the extensions ".jpg,.jpeg", each once.
QByteArray AcceptOf(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList extensions;
    for (qsizetype i = 1; i < parts.size(); i += 2)
        for (const QString& pattern : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (pattern.startsWith(QLatin1String("*.")) && !extensions.contains(pattern.mid(1), Qt::CaseInsensitive))
                extensions << pattern.mid(1);
    return extensions.join(QLatin1Char(',')).toUtf8();
}

}   // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void PictariaPickerClosed(int chosen)
{
    PickerOutcome = chosen;
    if (PickerLoop)
        PickerLoop->quit();
}

TOpenPictureDialog::TOpenPictureDialog(QObject* owner) : QObject(owner) {}

bool TOpenPictureDialog::Execute(QWidget*)
{
    // One picker at a time: a second command while one is open is a cancel.
    if (PickerLoop)
        return false;
    static unsigned picks = 0;
    const std::string folder = "/tmp/chosen/" + std::to_string(++picks);
    PickerOutcome = -1;
    QEventLoop loop;
    PickerLoop = &loop;
    ShowPicker(AcceptOf(Filter).constData(), folder.c_str());
    if (PickerOutcome < 0)
        loop.exec();
    PickerLoop = nullptr;
    if (PickerOutcome != 1)
        return false;
    const QStringList names = QDir(QString::fromStdString(folder)).entryList(QDir::Files);
    if (names.size() != 1)
        return false;
    if (!LastChosenFolder.empty())
        QDir(QString::fromStdString(LastChosenFolder)).removeRecursively();
    LastChosenFolder = folder;
    FileName = folder + "/" + NameBytes(names.constFirst());
    return true;
}
