// app/Process.cpp: the start arguments, shell paths and the .url reader; what the system does
// differently (the current folder, names, the opener) is in ProcessPosix.cpp and ProcessWindows.cpp.
#include "app/Process.h"

#include <QUrl>

#include <vector>

namespace {

std::vector<std::string>& StartArguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

// What the toolkit is given in place of the command line; it must live as long as the toolkit.
struct ToolkitCommandLine {
    int count = 0;
    std::string program;
    char* arguments[2] = {nullptr, nullptr};
};

ToolkitCommandLine& ToolkitLine()
{
    static ToolkitCommandLine line;
    return line;
}

}   // namespace

int& KeepStartArguments(int argc, char** argv)
{
    StartArguments().assign(argv, argv + argc);
    ToolkitCommandLine& toolkit = ToolkitLine();
    toolkit.count = argc > 0 ? 1 : 0;
    toolkit.program = argc > 0 && argv[0] ? argv[0] : "";
    toolkit.arguments[0] = toolkit.count > 0 ? toolkit.program.data() : nullptr;
    return toolkit.count;
}

char** ToolkitArguments() { return ToolkitLine().arguments; }

std::string ParamStr(int index)
{
    const std::vector<std::string>& arguments = StartArguments();
    return index >= 0 && std::size_t(index) < arguments.size() ? arguments[std::size_t(index)] : std::string();
}

std::string LocalPathOf(const std::string& shellPath)
{
    std::string path = shellPath;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    // The file names joined on have no backslash, so the last one is the joining one; any in
    // the folder's own name are part of that name here.
    const std::size_t separator = path.rfind('\\');
    if (separator == std::string::npos)
        return path;
    if (separator > 0 && path[separator - 1] == '/')
        path.erase(separator, 1);
    else
        path[separator] = '/';
    return path;
}

QString InternetShortcutUrl(const QByteArray& content)
{
    QByteArray text = content;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    bool inSection = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inSection = line.compare("[InternetShortcut]", Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSection || equals < 0 || line.left(equals).trimmed().compare("URL", Qt::CaseInsensitive) != 0)
            continue;
        // Only a web address: a shortcut could as well name a local program or a script.
        const QUrl url(QString::fromUtf8(line.mid(equals + 1).trimmed()), QUrl::TolerantMode);
        const QString scheme = url.scheme();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            url.host().isEmpty())
            return QString();
        return url.toString(QUrl::FullyEncoded);
    }
    return QString();
}
