// tests/windows/e2e/Query.cpp: what Windows knows of the game's windows that the X server does
// not, for the end-to-end driver: a window's class, owner and extended style, its controls, the
// screen place of a control, the files a dialog's list shows; and a few of the player's acts that
// need the window's own messages (a name typed into a control, a button, a file selected in the
// list, the window moved). Each command prints its answer, or "none" when no window has the title:
//   window TITLE                 "window HANDLE class CLASS owner HANDLE exstyle HEX"
//   controls TITLE               one line a control: "control ID class CLASS style HEX visible 0|1 icon 0|1
//                                text TEXT", icon 1 for a static control that holds an icon
//   place TITLE ID               "place LEFT TOP WIDTH HEIGHT": the control's client area on the screen
//   items TITLE                  one line an item of the dialog's file list: "item NAME"
//   select TITLE NAME            selects the file list's item NAME, as a click on it does, and has
//                                the window painted where that changed it
//   settext TITLE ID TEXT        gives the control the text, as typing does
//   combo TITLE ID               "combo COUNT SELECTED": the choices of a combo box and the one chosen
//   command TITLE ID             the dialog's command ID, as its button gives it (IDOK 1, IDCANCEL 2)
//   move TITLE LEFT TOP          moves the window
// Texts are written in UTF-8, a line break in them as "\n".
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    std::string shown;
    for (const char c : bytes)
        shown += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return shown;
}

std::wstring TextOf(HWND window)
{
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

std::vector<HWND> Descendants(HWND window)
{
    std::vector<HWND> found;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        LPARAM(&found));
    return found;
}

HWND Control(HWND window, int id)
{
    for (HWND child : Descendants(window))
        if (GetDlgCtrlID(child) == id)
            return child;
    return nullptr;
}

// Memory in the game's process, for the list view's messages, which carry pointers that Windows
// does not carry from one process to another.
class Remote {
public:
    Remote(HWND window, std::size_t size) : size_(size)
    {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
        if (process_)
            at_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~Remote()
    {
        if (at_)
            VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
        if (process_)
            CloseHandle(process_);
    }
    bool Ready() const { return at_ != nullptr; }
    char* At(std::size_t offset = 0) const { return static_cast<char*>(at_) + offset; }
    bool Write(std::size_t offset, const void* data, std::size_t size) const
    {
        return WriteProcessMemory(process_, At(offset), data, size, nullptr);
    }
    bool Read(std::size_t offset, void* data, std::size_t size) const
    {
        return ReadProcessMemory(process_, At(offset), data, size, nullptr);
    }

private:
    HANDLE process_ = nullptr;
    void* at_ = nullptr;
    std::size_t size_;
};

HWND FileList(HWND dialog)
{
    for (HWND child : Descendants(dialog))
        if (ClassOf(child) == L"SysListView32")
            return child;
    return nullptr;
}

std::vector<std::wstring> Items(HWND list)
{
    std::vector<std::wstring> items;
    Remote remote(list, sizeof(LVITEMW) + 520 * sizeof(wchar_t));
    if (!remote.Ready())
        return items;
    const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = reinterpret_cast<wchar_t*>(remote.At(sizeof(LVITEMW)));
        item.cchTextMax = 512;
        wchar_t text[520] = L"";
        remote.Write(0, &item, sizeof item);
        remote.Write(sizeof(LVITEMW), text, sizeof text);
        SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), LPARAM(remote.At()));
        remote.Read(sizeof(LVITEMW), text, sizeof text);
        text[519] = L'\0';
        items.push_back(text);
    }
    return items;
}

bool Select(HWND list, const std::wstring& name)
{
    const std::vector<std::wstring> items = Items(list);
    Remote remote(list, sizeof(LVITEMW));
    if (!remote.Ready())
        return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] != name)
            continue;
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = 0;
        remote.Write(0, &item, sizeof item);
        SendMessageW(list, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(remote.At()));   // none selected
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        remote.Write(0, &item, sizeof item);
        return SendMessageW(list, LVM_SETITEMSTATE, WPARAM(i), LPARAM(remote.At())) != 0;
    }
    return false;
}

}   // namespace

int wmain(int argc, wchar_t* argv[])
{
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) || SetProcessDPIAware();
    if (argc < 3) {
        std::fprintf(stderr, "usage: query COMMAND TITLE [ARGUMENTS]\n");
        return 2;
    }
    const std::wstring command = argv[1];
    const HWND window = FindWindowW(nullptr, argv[2]);
    if (!window) {
        std::printf("none\n");
        return 0;
    }
    if (command == L"window") {
        std::printf("window %p class %s owner %p exstyle %lx\n", static_cast<void*>(window),
                    Utf8(ClassOf(window)).c_str(), static_cast<void*>(GetWindow(window, GW_OWNER)),
                    GetWindowLongW(window, GWL_EXSTYLE));
    } else if (command == L"controls") {
        for (HWND child : Descendants(window))
            std::printf("control %d class %s style %lx visible %d icon %d text %s\n", GetDlgCtrlID(child),
                        Utf8(ClassOf(child)).c_str(), GetWindowLongW(child, GWL_STYLE), IsWindowVisible(child) ? 1 : 0,
                        ClassOf(child) == L"Static" && SendMessageW(child, STM_GETICON, 0, 0) ? 1 : 0,
                        Utf8(TextOf(child)).c_str());
    } else if (command == L"place" && argc == 4) {
        const HWND control = Control(window, _wtoi(argv[3]));
        RECT client{};
        POINT origin{0, 0};
        if (!control || !GetClientRect(control, &client) || !ClientToScreen(control, &origin))
            std::printf("none\n");
        else
            std::printf("place %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    } else if (command == L"items") {
        if (const HWND list = FileList(window))
            for (const std::wstring& item : Items(list))
                std::printf("item %s\n", Utf8(item).c_str());
    } else if (command == L"select" && argc == 4) {
        // What the selection changed is painted before the answer, so a grab sees what the
        // dialog made of it by then.
        const HWND list = FileList(window);
        const bool selected = list && Select(list, argv[3]);
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        std::printf("%s\n", selected ? "selected" : "none");
    } else if (command == L"settext" && argc == 5) {
        const HWND control = Control(window, _wtoi(argv[3]));
        std::printf("%s\n", control && SendMessageW(control, WM_SETTEXT, 0, LPARAM(argv[4])) ? "set" : "none");
    } else if (command == L"combo" && argc == 4) {
        if (const HWND control = Control(window, _wtoi(argv[3])))
            std::printf("combo %d %d\n", int(SendMessageW(control, CB_GETCOUNT, 0, 0)),
                        int(SendMessageW(control, CB_GETCURSEL, 0, 0)));
        else
            std::printf("none\n");
    } else if (command == L"command" && argc == 4) {
        const int id = _wtoi(argv[3]);
        std::printf("%s\n", PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(window, id)))
                                ? "sent"
                                : "none");
    } else if (command == L"move" && argc == 5) {
        std::printf("%s\n", SetWindowPos(window, nullptr, _wtoi(argv[3]), _wtoi(argv[4]), 0, 0,
                                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
                                ? "moved"
                                : "none");
    } else {
        std::fprintf(stderr, "query: unknown command or arguments\n");
        return 2;
    }
    return 0;
}
