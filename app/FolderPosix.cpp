// app/FolderPosix.cpp: the current folder and names where a name is its bytes: on Linux, and in
// a browser, whose page has a file system of the same kind.
#include "app/Process.h"

#include <QFile>

#include <filesystem>
#include <system_error>

#include <unistd.h>

std::string GetCurrentDirectory()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string() : current.native();
}

bool SetCurrentDirectory(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

QString NameText(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

std::string NameBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }
