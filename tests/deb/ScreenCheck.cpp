// tests/deb/ScreenCheck.cpp: watches an X server for the game's windows, checks from a screenshot that the board shows a picture, then ends the game from outside.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char MainTitle[] = "Pictaria - Quillmoor Studios";
constexpr char SplashTitle[] = "Quillmoor Studios";
constexpr int BoardWidth = 321, BoardHeight = 240, TileWidth = 107, TileHeight = 80;
constexpr unsigned long Grey = 0x808080, White = 0xFFFFFF;

// A window may go away between listing and reading it; such errors are expected, not fatal.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Polls instead of sleeping for a fixed time, so a loaded machine only makes the test slower.
bool WaitUntil(double seconds, const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;   // 0xRRGGBB
    unsigned long At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

class XServer {
public:
    XServer() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(IgnoreXError); }
    ~XServer()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool Open() const { return display_ != nullptr; }

    // The viewable top-level windows with this title.
    std::vector<Window> Find(const std::string& title)
    {
        std::vector<Window> found;
        for (Window window : Viewable()) {
            char* name = nullptr;
            if (XFetchName(display_, window, &name) && name) {
                if (title == name)
                    found.push_back(window);
                XFree(name);
            }
        }
        return found;
    }

    bool PopupShown()   // a menu drops down as an override-redirect window
    {
        for (Window window : Viewable()) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, window, &attributes) && attributes.override_redirect)
                return true;
        }
        return false;
    }

    Shot Grab(Window window)
    {
        Shot shot;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes))
            return shot;
        XImage* image = XGetImage(display_, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        if (!image)
            return shot;
        shot.width = attributes.width;
        shot.height = attributes.height;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                shot.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return shot;
    }

    void Type(KeySym key, KeySym modifier = NoSymbol)
    {
        const KeyCode modifierCode = modifier == NoSymbol ? 0 : XKeysymToKeycode(display_, modifier);
        const KeyCode code = XKeysymToKeycode(display_, key);
        if (modifierCode)
            XTestFakeKeyEvent(display_, modifierCode, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (modifierCode)
            XTestFakeKeyEvent(display_, modifierCode, False, CurrentTime);
        XSync(display_, False);
    }

    void Focus(Window window)
    {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    // What a window manager sends when the user closes the window.
    void Close(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XSync(display_, False);
    }

private:
    std::vector<Window> Viewable()
    {
        std::vector<Window> windows;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return windows;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable)
                windows.push_back(children[i]);
        }
        if (children)
            XFree(children);
        return windows;
    }

    Display* display_;
};

// The board's top-left corner inside the etched frame around it: a grey line 324 pixels wide on
// top and 243 high on the left, with a white line inside it. Returns false when there is none.
bool FindBoard(const Shot& shot, int& boardX, int& boardY)
{
    for (int y = 0; y + BoardHeight + 4 <= shot.height; ++y)
        for (int x = 0; x + BoardWidth + 4 <= shot.width; ++x) {
            if (shot.At(x, y) != Grey || shot.At(x + 1, y + 1) != White)
                continue;
            bool frame = true;
            for (int i = 0; i < BoardWidth + 3 && frame; ++i)
                frame = shot.At(x + i, y) == Grey;
            for (int i = 0; i < BoardHeight + 3 && frame; ++i)
                frame = shot.At(x, y + i) == Grey;
            if (frame) {
                boardX = x + 2;
                boardY = y + 2;
                return true;
            }
        }
    return false;
}

// How many of the nine cells show more than one colour: a tile of a picture does, while a tile
// that has no picture and the empty cell are plain white.
int CellsWithAPicture(const Shot& shot, int boardX, int boardY)
{
    int cells = 0;
    for (int cell = 0; cell < 9; ++cell) {
        std::set<unsigned long> colours;
        for (int y = 0; y < TileHeight; ++y)
            for (int x = 0; x < TileWidth; ++x)
                colours.insert(shot.At(boardX + cell % 3 * TileWidth + x, boardY + cell / 3 * TileHeight + y));
        cells += colours.size() > 1;
    }
    return cells;
}

void Save(const Shot& shot, const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", shot.width, shot.height);
    for (unsigned long pixel : shot.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

int Fail(const std::string& what)
{
    std::printf("FAIL: %s\n", what.c_str());
    return 1;
}

}   // namespace

// Usage: ScreenCheck SHOT.ppm [--splash] (--exit | --close)
// Waits for the splash window first with --splash. Then waits until the one main window shows a
// board of which eight cells hold a picture, saving the last screenshot to SHOT.ppm if it never
// does. Last, ends the game by Game, Exit (--exit) or by closing its window (--close).
int main(int argc, char** argv)
{
    bool splash = false, exit = false, close = false;
    for (int i = 2; i < argc; ++i) {
        splash |= std::strcmp(argv[i], "--splash") == 0;
        exit |= std::strcmp(argv[i], "--exit") == 0;
        close |= std::strcmp(argv[i], "--close") == 0;
    }
    if (argc < 3 || exit == close)
        return Fail("usage: ScreenCheck SHOT.ppm [--splash] (--exit | --close)");

    XServer screen;
    if (!screen.Open())
        return Fail("cannot open the X display");
    if (splash) {
        if (!WaitUntil(60, [&] { return !screen.Find(SplashTitle).empty(); }))
            return Fail("no splash window appeared");
        std::printf("the splash window appeared\n");
    }

    Window main = 0;
    Shot shot;
    std::size_t mainWindows = 0;
    int pictures = 0;
    const bool shown = WaitUntil(60, [&] {
        const std::vector<Window> windows = screen.Find(MainTitle);
        mainWindows = windows.size();
        if (mainWindows != 1)   // none yet, or the main window and a message box with its title
            return false;
        main = windows[0];
        shot = screen.Grab(main);
        int boardX = 0, boardY = 0;
        if (shot.pixels.empty() || !FindBoard(shot, boardX, boardY))
            return false;
        pictures = CellsWithAPicture(shot, boardX, boardY);
        return pictures == 8;
    });
    if (!shown) {
        Save(shot, argv[1]);
        return Fail(std::to_string(mainWindows) + " windows titled \"" + MainTitle + "\", " + std::to_string(pictures) +
                    " of the eight tiles showing a picture; the last screenshot is " + argv[1]);
    }
    std::printf("the board shows a picture\n");

    if (close) {
        screen.Close(main);
        return 0;
    }
    screen.Focus(main);
    screen.Type(XK_g, XK_Alt_L);
    if (!WaitUntil(10, [&] { return screen.PopupShown(); }))
        return Fail("Alt+G did not open the Game menu");
    screen.Type(XK_x);
    return 0;
}
