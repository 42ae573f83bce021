// app/ProcessWindows.cpp: the current folder, names and the shell's "open" on Windows, all in
// UTF-16: a name's bytes elsewhere in the game are its WTF-8 (pictures/readers/WideNames.h).
#include "app/Process.h"

#include "app/WindowHandle.h"
#include "pictures/readers/WideNames.h"

#include <windows.h>
#include <shellapi.h>

// <windows.h> names its ANSI and wide functions through macros of these names.
#undef GetCurrentDirectory
#undef SetCurrentDirectory

namespace {

std::wstring Wide(const std::string& name)
{
    const std::u16string wide = WideName(name);
    return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(const wchar_t* name, std::size_t length) { return NarrowName(std::u16string(name, name + length)); }

}   // namespace

std::string GetCurrentDirectory()
{
    // A second call when the first buffer was too small, in case the folder changed between.
    for (DWORD size = MAX_PATH;;) {
        std::wstring folder(size, L'\0');
        const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
        if (length == 0)
            return std::string();
        if (length < size)
            return Narrow(folder.data(), length);
        size = length;
    }
}

bool SetCurrentDirectory(const std::string& folder) { return ::SetCurrentDirectoryW(Wide(folder).c_str()) != 0; }

QString NameText(const std::string& name)
{
    const std::u16string wide = WideName(name);
    return QString(reinterpret_cast<const QChar*>(wide.data()), qsizetype(wide.size()));
}

std::string NameBytes(const QString& text)
{
    return NarrowName(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
}

void ShellOpen(const std::string& file, const QWidget* owner)
{
    // The shell takes the path as it is written, its backslash included, without the quotes.
    std::string path = file;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    ::ShellExecuteW(static_cast<HWND>(WindowHandleOf(owner)), L"open", Wide(path).c_str(), nullptr, nullptr,
                    SW_SHOWNORMAL);
}
