// app/Process.h: process and shell services: arguments, current folder, names, shell paths, .url files, opener.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

class QWidget;

// Keeps the command line as the process was started, for ParamStr, and returns the number of
// arguments the toolkit is to see: the program's name alone (ToolkitArguments), so that none of
// Qt's own options (-reverse, -stylesheet, -platform, -qwindowgeometry, ...) acts. The platform
// is still set up from the environment, as for every program of the desktop.
int& KeepStartArguments(int argc, char** argv);
char** ToolkitArguments();

// Argument index of the command line as the process was started; 0 is the program. An absent
// argument is the empty text.
std::string ParamStr(int index);

// The current directory as the system reports it, byte for byte (on Windows, its UTF-16 name
// as pictures/readers/WideNames.h writes it); empty when it cannot be read.
std::string GetCurrentDirectory();
// Makes folder the current directory; false when it cannot.
bool SetCurrentDirectory(const std::string& folder);

// A name as the system gives it, as Qt's text, and back. On Linux a name is bytes and Qt's
// text decodes them as UTF-8, so a name that is not UTF-8 does not come back the same (see
// QtCanName in OpenPictureDialog.cpp); on Windows both hold the same UTF-16.
QString NameText(const std::string& name);
std::string NameBytes(const QString& text);

// A path written the Windows way, "\"" + folder + "\\" + name + "\"", as the real path: the
// enclosing quotes go and the backslash before the name becomes "/" (none is added to a folder
// that already ends in "/"). Every other character of the folder stays as it is.
std::string LocalPathOf(const std::string& shellPath);

// The address in the URL= line of an Internet shortcut's [InternetShortcut] section, fully
// percent-encoded; empty unless it is an http or https address with a host.
QString InternetShortcutUrl(const QByteArray& content);

// The shell's "open" on a file given as a shell path ("\"" + folder + "\\" + name + "\""). On
// Windows the shell itself opens it (ShellExecuteW), an Internet shortcut with the browser. On
// Linux the desktop's default program for it gets the real path, byte for byte, and an Internet
// shortcut (a ".url" file) has its address opened in the browser; the opener is started directly
// with its argument, never through a shell, so no character of the path is interpreted. In a
// browser a new tab opens the file of that name beside the page, or a shortcut's address. Neither
// a missing file nor a failing opener is reported. On Windows owner's window owns whatever the
// shell shows for the launch (a question, an error), so that it cannot fall behind the game.
void ShellOpen(const std::string& file, const QWidget* owner);
