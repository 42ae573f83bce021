// app/Process.h: process and shell services: arguments, current folder, shell paths, .url files, opener.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// Keeps the command line as the process was started, for ParamStr, and returns the number of
// arguments the toolkit is to see: the program's name alone (ToolkitArguments), so that none of
// Qt's own options (-reverse, -stylesheet, -platform, -qwindowgeometry, ...) acts. The platform
// is still set up from the environment, as for every program of the desktop.
int& KeepStartArguments(int argc, char** argv);
char** ToolkitArguments();

// Argument index of the command line as the process was started; 0 is the program. An absent
// argument is the empty text.
std::string ParamStr(int index);

// The current directory as the system reports it, byte for byte; empty when it cannot be read.
std::string GetCurrentDirectory();

// A path written the Windows way, "\"" + folder + "\\" + name + "\"", as the real path: the
// enclosing quotes go and the backslash before the name becomes "/" (none is added to a folder
// that already ends in "/"). Every other character of the folder stays as it is.
std::string LocalPathOf(const std::string& shellPath);

// The address in the URL= line of an Internet shortcut's [InternetShortcut] section, fully
// percent-encoded; empty unless it is an http or https address with a host.
QString InternetShortcutUrl(const QByteArray& content);

// The shell's "open" on a file: the desktop's default program for it gets the real path, byte for
// byte, and an Internet shortcut (a ".url" file) has its address opened in the browser. The opener
// is started directly with its argument, never through a shell, so no character of the path is
// interpreted. Neither a missing file nor a failing opener is reported.
void ShellOpen(const std::string& file);
