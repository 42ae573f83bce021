// app/OpenPictureDialog.cpp: the open-picture dialog over Qt's own file dialog.
#include "app/OpenPictureDialog.h"

#include "app/Process.h"
#include "app/QtSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <memory>

namespace {

// Qt holds a file name as text, decoded from UTF-8 on Unix, and cannot hold a name that is not
// UTF-8 (on Windows it holds every name). The current folder is always reachable on Linux as
// /proc/self/cwd, so the dialog is given that for a current folder Qt cannot name, and a path
// below it maps back to the real bytes.
const QString CurrentFolderAlias = QStringLiteral("/proc/self/cwd");

bool QtCanName(const std::string& path) { return NameBytes(NameText(path)) == path; }

// The current folder without a closing "/", so a name can be joined on with one.
std::string CurrentFolder()
{
    std::string folder = GetCurrentDirectory();
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// A folder, absolute or relative to the current folder, as a path Qt can show; empty when
// there is none.
QString DialogPathOf(const std::string& folder)
{
    if (QDir::isAbsolutePath(NameText(folder)))
        return QtCanName(folder) ? NameText(folder) : QString();
    const std::string current = CurrentFolder();
    const std::string absolute = current + "/" + folder;
    if (!current.empty() && QtCanName(absolute))
        return NameText(absolute);
    return QtCanName(folder) ? CurrentFolderAlias + QLatin1Char('/') + NameText(folder) : QString();
}

// A path the dialog gave, as the system names it.
std::string RealPathOf(const QString& path)
{
    if (path == CurrentFolderAlias || path.startsWith(CurrentFolderAlias + QLatin1Char('/')))
        return CurrentFolder() + NameBytes(path.mid(CurrentFolderAlias.size()));
    return NameBytes(path);
}

// Qt sized the dialog before the preview pane joined it, which leaves the file list's boxes
// too narrow to read: it starts at the size its layout asks for now, within the screen's
// available area, the frame a window manager draws around it included.
void FitToScreen(QDialog& dialog, const QWidget* owner)
{
    QSize size = dialog.sizeHint().expandedTo(dialog.size());
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // On the owner's screen before it is sized: moved there only as it shows, Qt 6.8 sizes
        // it again for that screen, down to its minimum, where its boxes cannot be read.
        dialog.winId();
        dialog.windowHandle()->setScreen(screen);
        const QWindow* ownerWindow = owner ? owner->window()->windowHandle() : nullptr;
        const QMargins frame = ownerWindow ? ownerWindow->frameMargins() : QMargins();
        const QSize area = screen->availableGeometry().size().shrunkBy(frame);
        size = size.boundedTo(area);
    }
    dialog.resize(size);
}

}   // namespace

TOpenPictureDialog::TOpenPictureDialog(QObject* owner) : QObject(owner) {}

QStringList TOpenPictureDialog::NameFilters(const QString& filter)
{
    // Qt reads the patterns from a filter's last parentheses, separated by blanks, and with the
    // patterns' details hidden shows what stands before them: the text as it is written, its own
    // parentheses and semicolons included.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

bool TOpenPictureDialog::Execute(QWidget* owner)
{
    if (const std::optional<bool> chosen = ExecuteSystemDialog(owner))
        return *chosen;
    // Qt's own dialog rather than the desktop's, so the preview pane can sit beside the list.
    // Qt reads its stored settings as the dialog's widgets are made and stores them as it is
    // destroyed: both where it can do neither.
    const auto make = [&] {
        const SealedSettings sealed;
        auto* dialog = new QFileDialog(owner, Title);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        return dialog;
    };
    const std::unique_ptr<QFileDialog, void (*)(QFileDialog*)> made(make(), [](QFileDialog* made) {
        const SealedSettings sealed;
        delete made;
    });
    QFileDialog& dialog = *made;
    dialog.setObjectName(objectName());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = NameFilters(Filter);
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (!InitialDir.empty())
        if (const QString folder = DialogPathOf(InitialDir); !folder.isEmpty())
            dialog.setDirectory(folder);
    if (!DefaultExt.isEmpty())
        dialog.setDefaultSuffix(DefaultExt);
    dialog.setSizeGripEnabled(Options & ofEnableSizing);

    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(321, 240);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    FitToScreen(dialog, owner);
    // The pane's picture is made between the dialog's events; while it is, the pane shows the
    // pointer of work going on behind a dialog that still answers. The driver stops with the
    // dialog.
    auto* slices = new PicturePreview(Preview, &dialog);
    slices->setObjectName(QStringLiteral("previewSlices"));
    slices->OnPicture = [preview](const QImage& picture) {
        preview->unsetCursor();
        preview->setPixmap(QPixmap::fromImage(picture));
    };
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [slices, preview](const QString& path) {
        preview->setPixmap(QPixmap());
        if (!QFileInfo(path).isFile()) {
            slices->Cancel();
            preview->unsetCursor();
            return;
        }
        preview->setCursor(Qt::BusyCursor);
        slices->Start(RealPathOf(path));
    });
    QObject::connect(&dialog, &QDialog::finished, slices, [slices] { slices->Cancel(); });

    // The current directory is the same afterwards, whatever folder the user browsed to.
    const std::string current = GetCurrentDirectory();
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if ((Options & ofNoChangeDir) && !current.empty() && GetCurrentDirectory() != current)
        static_cast<void>(SetCurrentDirectory(current));   // nothing more to do when it is gone
    if (chosen)
        FileName = RealPathOf(dialog.selectedFiles().constFirst());
    return chosen;
}
