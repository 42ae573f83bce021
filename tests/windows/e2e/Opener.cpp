// tests/windows/e2e/Opener.cpp: a stand-in for the program the shell opens a file with. The test's
// Wine prefix names it as the "open" command of .txt and .url files; each run leaves one record,
// runs\run.<process id>.<n> beside this program, holding the arguments it was given, in UTF-8, one a
// line. A record appears whole or not at all, so the test can count runs while they happen.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

}   // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 1)
        return 2;
    std::string record;
    for (int i = 1; i < count; ++i)
        record += Utf8(arguments[i]) + "\n";

    std::wstring folder = arguments[0];
    wchar_t self[32768];
    if (const DWORD length = GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
        length > 0 && length < std::size(self))
        folder = self;
    folder.erase(folder.find_last_of(L"\\/") + 1);
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    const std::wstring part = folder + L"runs\\part." + id;

    const HANDLE file =
        CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    const bool ok = WriteFile(file, record.data(), DWORD(record.size()), &written, nullptr) && written == record.size();
    CloseHandle(file);
    if (!ok)
        return 4;
    // Process ids come round again: a later run of the same id takes the next free name.
    for (int run = 0; run < 1000; ++run)
        if (MoveFileW(part.c_str(), (folder + L"runs\\run." + id + L"." + std::to_wstring(run)).c_str()))
            return 0;
    return 5;
}
