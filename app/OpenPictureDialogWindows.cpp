// app/OpenPictureDialogWindows.cpp: Windows' own open dialog, in the Explorer style, with the
// preview pane beside its file list. The newer dialog has no room for a window of the program's
// own, so the classic one holds the pane, in a child template built here, and a hook shows the
// selected file in it.
#include "app/OpenPictureDialog.h"

#include "app/MessageBox.h"
#include "app/Process.h"
#include "app/WindowHandle.h"
#include "pictures/readers/WideNames.h"

#include <QWidget>

#include <cmath>
#include <vector>

#include <windows.h>
#include <commdlg.h>

#undef GetCurrentDirectory
#undef SetCurrentDirectory

namespace {

// The child template's controls: the placeholder of the dialog's own controls (stc32, which
// puts them at its place and moves what lies right of it beside them), and the pane.
constexpr WORD StandardControls = 0x045f;
constexpr WORD PreviewPane = 1100;

// A path as long as Windows' longest, with room for its end.
constexpr DWORD PathRoom = 32768;

std::wstring Wide(const std::string& name)
{
    const std::u16string wide = WideName(name);
    return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(const wchar_t* name) { return NarrowName(std::u16string(name, name + wcslen(name))); }

// The pane and what it shows, reached from the hook through the dialog's user data. Its picture
// is made a slice at a time between the dialog's messages, which Qt's timers share: the dialog
// answers at once while a large photo previews, and the newest selection wins.
struct Pane {
    PicturePreview* slices = nullptr;
    SIZE size{};   // in device pixels: the board's layout size at the display's scale
    HWND window = nullptr;
    QImage shown;

    void Show(const std::wstring& file)
    {
        shown = QImage();
        const DWORD attributes = file.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(file.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            slices->Start(NarrowName(std::u16string(file.begin(), file.end())));
        else
            slices->Cancel();
        Redraw();
    }

    void Picture(QImage picture)
    {
        // Made at the board's whole scale: sampled to the pane's device pixels as the board is,
        // one picture pixel for each, never blended.
        if (!picture.isNull() && picture.size() != QSize(size.cx, size.cy))
            picture = picture.scaled(size.cx, size.cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        shown = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
        Redraw();
    }

    void Redraw() const
    {
        if (window)
            ::InvalidateRect(window, nullptr, FALSE);
    }

    void Paint(HDC dc, const RECT& area) const
    {
        ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_BTNFACE));
        if (shown.isNull())
            return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = shown.width();
        info.bmiHeader.biHeight = -shown.height();   // top row first, as Qt holds it
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Centred, as the pane is the picture's size.
        const int x = area.left + (area.right - area.left - shown.width()) / 2;
        const int y = area.top + (area.bottom - area.top - shown.height()) / 2;
        for (int row = 0; row < shown.height(); ++row)
            ::SetDIBitsToDevice(dc, x, y + row, DWORD(shown.width()), 1, 0, 0, 0, 1, shown.constScanLine(row), &info,
                                DIB_RGB_COLORS);
    }
};

// The file the dialog has selected, or typed; empty when none.
std::wstring SelectedFile(HWND dialog)
{
    std::wstring path(PathRoom, L'\0');
    const LRESULT length = ::SendMessageW(dialog, CDM_GETFILEPATH, WPARAM(PathRoom), LPARAM(path.data()));
    if (length <= 0)
        return std::wstring();
    path.resize(wcslen(path.c_str()));
    return path;
}

UINT_PTR CALLBACK PaneHook(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* pane = reinterpret_cast<Pane*>(::GetWindowLongPtrW(child, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        pane = reinterpret_cast<Pane*>(reinterpret_cast<const OPENFILENAMEW*>(lParam)->lCustData);
        ::SetWindowLongPtrW(child, DWLP_USER, LONG_PTR(pane));
        pane->window = ::GetDlgItem(child, PreviewPane);
        // The template measures in dialog units; the picture in device pixels, exactly.
        RECT outer{0, 0, pane->size.cx, pane->size.cy};
        ::AdjustWindowRectEx(&outer, DWORD(::GetWindowLongW(pane->window, GWL_STYLE)), FALSE,
                             DWORD(::GetWindowLongW(pane->window, GWL_EXSTYLE)));
        ::SetWindowPos(pane->window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_NOTIFY:
        if (pane) {
            const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
            if (code == CDN_SELCHANGE)
                pane->Show(SelectedFile(::GetParent(child)));
            else if (code == CDN_FOLDERCHANGE)
                pane->Show(std::wstring());
        }
        return 0;
    case WM_SETCURSOR:
        // The pointer of work going on behind a dialog that still answers, over the pane while
        // its picture is made.
        if (pane && HWND(wParam) == pane->window && LOWORD(lParam) == HTCLIENT && pane->slices->Busy()) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
            ::SetWindowLongPtrW(child, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return 0;
    case WM_DESTROY:
        // Closing the dialog stops the work, before the pane it would show in is gone.
        if (pane) {
            pane->slices->Cancel();
            pane->window = nullptr;
        }
        return 0;
    case WM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam); pane && item->CtlID == PreviewPane) {
            RECT area{};
            ::GetClientRect(item->hwndItem, &area);
            pane->Paint(item->hDC, area);
            return TRUE;
        }
        return 0;
    default:
        return 0;
    }
}

// The child template in memory, aligned as a resource is: the placeholder of the dialog's own
// controls at the top left, the owner-drawn pane to its right, which the dialog moves beside them.
class ChildTemplate {
public:
    explicit ChildTemplate(SIZE pane)
    {
        // Dialog units of the system font, which a template without a font of its own uses.
        const LONG base = ::GetDialogBaseUnits();
        const auto across = [&](LONG pixels) { return short((pixels * 4 + LOWORD(base) - 1) / LOWORD(base)); };
        const auto down = [&](LONG pixels) { return short((pixels * 8 + HIWORD(base) - 1) / HIWORD(base)); };
        const short paneWidth = across(pane.cx + 2), paneHeight = down(pane.cy + 2), margin = 4;

        Align();
        Dword(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK | DS_CONTROL);
        Dword(0);
        Word(2);   // two controls
        const short width = short(1 + margin + paneWidth + margin), height = short(paneHeight + margin);
        Shorts({0, 0, width, height});
        Word(0);   // no menu
        Word(0);   // the default class
        Word(0);   // no title
        // As high as the template, so the dialog grows only across, by the pane beside its list.
        Item(StandardControls, WS_CHILD, 0, {0, 0, 1, height});
        Item(PreviewPane, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, WS_EX_STATICEDGE,
             {short(1 + margin), 0, paneWidth, paneHeight});
    }

    void* Data() { return words_.data(); }

private:
    void Word(WORD word) { words_.push_back(word); }
    void Dword(DWORD dword)
    {
        Word(LOWORD(dword));
        Word(HIWORD(dword));
    }
    void Shorts(std::initializer_list<short> values)
    {
        for (const short value : values)
            Word(WORD(value));
    }
    void Align()
    {
        if (words_.size() % 2)
            Word(0);
    }
    void Item(WORD id, DWORD style, DWORD extendedStyle, std::initializer_list<short> place)
    {
        Align();
        Dword(style);
        Dword(extendedStyle);
        Shorts(place);
        Word(id);
        Word(0xFFFF);   // a class by its atom:
        Word(0x0082);   // a static control
        Word(0);        // no text
        Word(0);        // no creation data
    }

    std::vector<WORD> words_;   // a vector's storage is aligned for a DWORD at least
};

// The filter as Windows takes it: each description and its patterns ended by a null, the list
// by another.
std::wstring FilterList(const QString& filter)
{
    std::wstring list = filter.toStdWString();
    for (wchar_t& c : list)
        if (c == L'|')
            c = L'\0';
    list.push_back(L'\0');
    list.push_back(L'\0');
    return list;
}

}   // namespace

std::optional<bool> TOpenPictureDialog::ExecuteSystemDialog(QWidget* owner)
{
    // Without Windows' own platform (the tests' offscreen one) no window of the game is the
    // system's, so the dialog could belong to none of them: Qt's stands in.
    if (!SystemWindows())
        return std::nullopt;

    const qreal ratio = owner ? owner->devicePixelRatioF() : 1;
    PicturePreview slices(Preview);
    Pane pane;
    pane.slices = &slices;
    slices.OnPicture = [&pane](const QImage& picture) { pane.Picture(picture); };
    pane.size = {LONG(std::lround(321 * ratio)), LONG(std::lround(240 * ratio))};
    ChildTemplate child(pane.size);

    // The folder goes in as the path in the file name, with no name: Windows prefers a folder it
    // remembers to an initial folder it was given before, but never to the path of the name.
    const std::string current = GetCurrentDirectory();
    std::wstring folder;
    if (!InitialDir.empty()) {
        folder = Wide(InitialDir);
        const bool absolute = folder.size() >= 2 && (folder[1] == L':' || (folder[0] == L'\\' && folder[1] == L'\\'));
        if (!absolute && !current.empty())
            folder = Wide(current) + (Wide(current).back() == L'\\' ? L"" : L"\\") + folder;
        for (wchar_t& c : folder)
            if (c == L'/')
                c = L'\\';
        if (folder.back() != L'\\')
            folder.push_back(L'\\');
    }
    std::vector<wchar_t> file(PathRoom, L'\0');
    if (folder.size() < PathRoom)
        std::copy(folder.begin(), folder.end(), file.begin());
    const std::wstring filters = FilterList(Filter);
    const std::wstring title = Title.toStdWString();
    const std::wstring defaultExtension = DefaultExt.toStdWString();

    OPENFILENAMEW settings{};
    settings.lStructSize = sizeof settings;
    settings.hwndOwner = static_cast<HWND>(WindowHandleOf(owner));
    settings.hInstance = static_cast<HINSTANCE>(child.Data());
    settings.lpstrFilter = filters.c_str();
    settings.nFilterIndex = DWORD(FilterIndex);
    settings.lpstrFile = file.data();
    settings.nMaxFile = PathRoom;
    settings.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    settings.lpstrTitle = title.empty() ? nullptr : title.c_str();   // else the system's "Open"
    settings.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
    settings.lCustData = LPARAM(&pane);
    settings.lpfnHook = PaneHook;
    // Nothing added to the system's list of recent documents, which is a folder of files.
    settings.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE | OFN_DONTADDTORECENT;
    const std::pair<unsigned, DWORD> options[] = {
        {ofReadOnly, OFN_READONLY},           {ofHideReadOnly, OFN_HIDEREADONLY},   {ofNoChangeDir, OFN_NOCHANGEDIR},
        {ofPathMustExist, OFN_PATHMUSTEXIST}, {ofFileMustExist, OFN_FILEMUSTEXIST}, {ofEnableSizing, OFN_ENABLESIZING},
    };
    for (const auto& [option, flag] : options)
        if (Options & option)
            settings.Flags |= flag;

    bool chosen = false;
    {
        const SystemModalWindow up;
        chosen = ::GetOpenFileNameW(&settings) != 0;
    }
    // The current directory is the same afterwards, however the dialog kept it.
    if ((Options & ofNoChangeDir) && !current.empty() && GetCurrentDirectory() != current)
        static_cast<void>(SetCurrentDirectory(current));   // nothing more to do when it is gone
    if (chosen)
        FileName = Narrow(file.data());
    return chosen;
}
