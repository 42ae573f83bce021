// app/Guard.cpp: the standard exception display, shown for a handler that failed.
#include "app/Guard.h"

#include "app/MessageBox.h"

#include <QString>

namespace {

ExceptionDisplay applicationDisplay = nullptr;

}   // namespace

std::string ExceptionDisplayText(const std::string& message)
{
    // Compared as a byte, so a message ending in a character above 127 gets its full stop too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

void ShowException(const std::exception& error)
{
    if (applicationDisplay) {
        applicationDisplay(error);
        return;
    }
    ShowMessageBox(nullptr, QString::fromStdString(ExceptionDisplayText(error.what())), QString(), TBoxIcon::Error);
}

void SetExceptionDisplay(ExceptionDisplay display) { applicationDisplay = display; }
