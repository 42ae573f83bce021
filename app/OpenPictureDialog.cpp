// app/OpenPictureDialog.cpp: the open-picture dialog over Qt's own file dialog.
#include "app/OpenPictureDialog.h"

#include "app/Forms.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

TOpenPictureDialog::TOpenPictureDialog(QObject* owner) : QObject(owner) {}

QStringList TOpenPictureDialog::NameFilters(const QString& filter)
{
    // Qt reads the patterns from the description's last parentheses, separated by blanks.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        const qsizetype open = text.lastIndexOf(QLatin1String(" ("));
        if (open >= 0 && text.endsWith(QLatin1Char(')')))
            text.truncate(open);
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << text + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

bool TOpenPictureDialog::Execute(QWidget* owner)
{
    // Qt's own dialog rather than the desktop's, so the preview pane can sit beside the list.
    QFileDialog dialog(owner, Title);
    dialog.setObjectName(objectName());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = NameFilters(Filter);
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (!InitialDir.isEmpty())
        dialog.setDirectory(QDir(InitialDir).absolutePath());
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
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [this, preview](const QString& path) {
        QImage picture;
        if (Preview && QFileInfo(path).isFile())
            Guard([&] { picture = Preview(path); });
        preview->setPixmap(QPixmap::fromImage(picture));
    });

    // The current directory is the same afterwards, whatever folder the user browsed to.
    const QString current = QDir::currentPath();
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (Options & ofNoChangeDir)
        QDir::setCurrent(current);
    if (chosen)
        FileName = dialog.selectedFiles().constFirst();
    return chosen;
}
