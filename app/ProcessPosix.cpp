// app/ProcessPosix.cpp: the current folder, names and the desktop's opener on POSIX systems,
// where a name is its bytes.
#include "app/Process.h"

#include <QFile>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Up to limit bytes from the start of the file; empty when it cannot be read.
QByteArray ReadStart(const std::string& path, qsizetype limit)
{
    QByteArray content;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return content;
    content.resize(limit);
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t read = ::read(file, content.data() + got, std::size_t(limit - got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += read;
    }
    ::close(file);
    content.truncate(got);
    return content;
}

// Where the system would find program on PATH; empty when it is nowhere there.
std::string FindProgram(const std::string& program)
{
    const char* variable = std::getenv("PATH");
    const std::string folders = variable ? variable : "/bin:/usr/bin";
    for (std::size_t start = 0;;) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        struct stat status {};
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            return std::string();
        start = end + 1;
    }
}

// Starts program with one argument, passed as its bytes, in a session of its own. The program
// is a grandchild that the system adopts, so nothing is left for this process to reap.
void StartDetached(const std::string& program, const std::string& argument)
{
    const std::string executable = FindProgram(program);
    if (executable.empty())
        return;
    std::string name = program;
    std::string only = argument;
    char* const arguments[] = {name.data(), only.data(), nullptr};
    // The window thread is not the only thread: between fork and exec only async-signal-safe
    // calls are made, on what was prepared before.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(executable.c_str(), arguments);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    if (child > 0)
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
}

bool EndsWithNoCase(const std::string& text, const char* ending)
{
    const std::size_t length = std::strlen(ending);
    if (text.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != ending[i])
            return false;
    return true;
}

}   // namespace

void ShellOpen(const std::string& file, const QWidget*)
{
    // The path stays bytes from the current folder's name to the opener: Qt's text for a file
    // name cannot hold a name that is not UTF-8.
    const std::string path = LocalPathOf(file);
    std::string target = path;
    // Linux desktops open a .url file as text, not as the link it holds.
    if (EndsWithNoCase(path, ".url")) {
        target = InternetShortcutUrl(ReadStart(path, 64 * 1024)).toStdString();   // fully encoded: ASCII
        if (target.empty())
            return;
    }
    // The path is absolute and the address starts with its scheme, so neither reads as an option.
    StartDetached("xdg-open", target);
}
