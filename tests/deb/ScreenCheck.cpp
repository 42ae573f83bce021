// tests/deb/ScreenCheck.cpp: watches an X server for the game's windows, checks from a
// screenshot that the board shows a picture, then ends the game from outside.
#include "tests/support/XScreen.h"

#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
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

// What the screen shows of a window, without the alpha byte: 0xRRGGBB.
unsigned long At(const Bitmap& shot, int x, int y) { return shot.Pixel(x, y) & 0xFFFFFF; }

// The viewable top-level windows with this title.
std::vector<Window> FindAll(XScreen& screen, const std::string& title)
{
    std::vector<Window> found;
    for (Window window : screen.Viewable())
        if (screen.Title(window) == title)
            found.push_back(window);
    return found;
}

bool PopupShown(XScreen& screen)   // a menu drops down as an override-redirect window
{
    for (Window window : screen.Viewable())
        if (const auto place = screen.Place(window); place && place->overrideRedirect)
            return true;
    return false;
}

// The board's top-left corner inside the etched frame around it: a grey line 324 pixels wide on
// top and 243 high on the left, with a white line inside it. Returns false when there is none.
bool FindBoard(const Bitmap& shot, int& boardX, int& boardY)
{
    for (int y = 0; y + BoardHeight + 4 <= shot.Height; ++y)
        for (int x = 0; x + BoardWidth + 4 <= shot.Width; ++x) {
            if (At(shot, x, y) != Grey || At(shot, x + 1, y + 1) != White)
                continue;
            bool frame = true;
            for (int i = 0; i < BoardWidth + 3 && frame; ++i)
                frame = At(shot, x + i, y) == Grey;
            for (int i = 0; i < BoardHeight + 3 && frame; ++i)
                frame = At(shot, x, y + i) == Grey;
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
int CellsWithAPicture(const Bitmap& shot, int boardX, int boardY)
{
    int cells = 0;
    for (int cell = 0; cell < 9; ++cell) {
        std::set<unsigned long> colours;
        for (int y = 0; y < TileHeight; ++y)
            for (int x = 0; x < TileWidth; ++x)
                colours.insert(At(shot, boardX + cell % 3 * TileWidth + x, boardY + cell / 3 * TileHeight + y));
        cells += colours.size() > 1;
    }
    return cells;
}

void Save(const Bitmap& shot, const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", shot.Width, shot.Height);
    for (unsigned long pixel : shot.Pixels) {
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

// Watches the screen and ends the game, as main describes; a status for main to return.
int Watch(const char* shotPath, bool splash, bool close)
{
    XScreen screen;
    if (splash) {
        if (!WaitUntil(60, [&] { return !FindAll(screen, SplashTitle).empty(); }))
            return Fail("no splash window appeared");
        std::printf("the splash window appeared\n");
    }

    Window main = 0;
    Bitmap shot;
    std::size_t mainWindows = 0;
    int pictures = 0;
    const bool shown = WaitUntil(60, [&] {
        const std::vector<Window> windows = FindAll(screen, MainTitle);
        mainWindows = windows.size();
        if (mainWindows != 1)   // none yet, or the main window and a message box with its title
            return false;
        main = windows[0];
        shot = screen.Grab(main);
        int boardX = 0, boardY = 0;
        if (shot.Pixels.empty() || !FindBoard(shot, boardX, boardY))
            return false;
        pictures = CellsWithAPicture(shot, boardX, boardY);
        return pictures == 8;
    });
    if (!shown) {
        Save(shot, shotPath);
        return Fail(std::to_string(mainWindows) + " windows titled \"" + MainTitle + "\", " + std::to_string(pictures) +
                    " of the eight tiles showing a picture; the last screenshot is " + shotPath);
    }
    std::printf("the board shows a picture\n");

    if (close) {
        screen.Close(main);
        return 0;
    }
    screen.Focus(main);
    screen.Type(XK_g, XK_Alt_L);
    if (!WaitUntil(10, [&] { return PopupShown(screen); }))
        return Fail("Alt+G did not open the Game menu");
    screen.Type(XK_x);
    return 0;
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

    try {
        return Watch(argv[1], splash, close);
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
