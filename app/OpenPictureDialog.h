// app/OpenPictureDialog.h: the open-picture dialog with its preview pane.
#pragma once

#include "app/PicturePreview.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QWidget;

// The open-picture dialog's stored settings.
class TOpenPictureDialog : public QObject {
public:
    enum TOpenOption : unsigned {
        ofReadOnly = 1u << 0,
        ofHideReadOnly = 1u << 1,
        ofNoChangeDir = 1u << 2,
        ofPathMustExist = 1u << 3,
        ofFileMustExist = 1u << 4,
        ofEnableSizing = 1u << 5,
    };

    explicit TOpenPictureDialog(QObject* owner);

    // Shows the dialog modally over owner; true when the user chose a file, whose full path
    // is then in FileName. The preview pane beside the file list shows the picture of the
    // work Preview makes for the selected file, made a slice at a time (PicturePreview), once
    // it is done (nothing for a null image). Paths are bytes, as the system names them.
    bool Execute(QWidget* owner);
    PreviewJobMaker Preview;

    // "Text|patterns|Text|patterns" as Qt's name filters "Text (patterns)", one per choice, the
    // patterns separated by blanks. The dialog shows each choice's Text alone, as it is written,
    // and lists the files its patterns match.
    static QStringList NameFilters(const QString& filter);

    QString Filter;
    int FilterIndex = 1;
    std::string InitialDir;   // relative to the current folder unless it starts with "/"
    QString Title;
    QString DefaultExt;
    std::string FileName;
    unsigned Options = ofHideReadOnly | ofEnableSizing;

private:
    // The system's own dialog, where the system has one that holds the preview pane (Windows):
    // as Execute, or nullopt where Qt's dialog is shown instead.
    std::optional<bool> ExecuteSystemDialog(QWidget* owner);
};
