// tests/windows/e2e/Geometry.cpp: tells the end-to-end driver where Windows has a window, which
// the X server cannot: under Wine without a window manager, the X window of a captioned window
// is its client area, or, for a tool window whose frame Wine draws itself, the whole window.
// For each title given it prints one line, "window LEFT TOP WIDTH HEIGHT client LEFT TOP WIDTH
// HEIGHT border PIXELS", or "none" when no window has that title. The border is the width that
// Qt 6 takes for Windows 10's invisible resize border at the window's dpi, and places a frame
// that much further out than asked (SM_CXSIZEFRAME + SM_CXPADDEDBORDER).
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t* argv[])
{
    // The game is aware of each monitor's dpi; so is this, to see the same pixels.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) || SetProcessDPIAware();
    for (int i = 1; i < argc; ++i) {
        const HWND window = FindWindowW(nullptr, argv[i]);
        RECT outer{}, client{};
        POINT origin{0, 0};
        if (!window || !GetWindowRect(window, &outer) || !GetClientRect(window, &client) ||
            !ClientToScreen(window, &origin)) {
            std::printf("none\n");
            continue;
        }
        const UINT dpi = GetDpiForWindow(window);
        const int border = GetSystemMetricsForDpi(SM_CXSIZEFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
        std::printf("window %ld %ld %ld %ld client %ld %ld %ld %ld border %d\n", outer.left, outer.top,
                    outer.right - outer.left, outer.bottom - outer.top, origin.x, origin.y, client.right, client.bottom,
                    border);
    }
    return 0;
}
