// tests/e2e/Shots.cpp: what the screen shows of the program's own windows, read from the X
// server: the main window, its two menus open, and the instructions window. With --compare, two
// such sets, pixel for pixel: the Windows build under Wine against the Linux build at the same
// display scale (tests/windows/e2e/texts.sh).
#include "tests/support/XScreen.h"

#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr char MainTitle[] = "Pictaria - Quillmoor Studios";
constexpr char InstructionsTitle[] = "Pictaria - Instructions";
// The main window's client area below its menu bar, and where the clock's digits stand in it:
// lblGameTimer (10, 20, 119 x 13) in GroupBox1 (8, 32), after "Time Elapsed:", which is under
// 68 layout pixels wide in every face the game draws it in.
constexpr int ClientHeight = 336;
constexpr int DigitsLeft = 8 + 10 + 68, DigitsTop = 32 + 20, DigitsRight = 8 + 10 + 119, DigitsBottom = 32 + 20 + 13;

struct Fail : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Require(bool ok, const std::string& what)
{
    if (!ok)
        throw Fail(what);
}

template <class Condition>
bool WaitUntil(std::chrono::milliseconds timeout, Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

void WritePpm(const std::string& path, const Bitmap& image)
{
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << image.Width << ' ' << image.Height << "\n255\n";
    for (Colour c : image.Pixels) {
        const char rgb[3] = {char(c >> 16), char(c >> 8), char(c)};
        file.write(rgb, 3);
    }
    Require(bool(file), "cannot write " + path);
}

Bitmap ReadPpm(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    file >> magic >> width >> height >> maximum;
    file.get();
    Require(file && magic == "P6" && maximum == 255 && width > 0 && height > 0, "not a picture: " + path);
    Bitmap image;
    image.SetSize(width, height);
    for (Colour& c : image.Pixels) {
        unsigned char rgb[3];
        file.read(reinterpret_cast<char*>(rgb), 3);
        c = 0xFF000000u | Colour(rgb[0]) << 16 | Colour(rgb[1]) << 8 | rgb[2];
    }
    Require(bool(file), "a picture cut short: " + path);
    return image;
}

// ---------------------------------------------------------------------------------------------
// Taking the shots.

class Shooter {
public:
    Shooter(std::string geometryTool, std::string out) : geometryTool_(std::move(geometryTool)), out_(std::move(out)) {}

    void Run(const std::string& program, const std::string& folder)
    {
        Start(program, folder);
        // The pointer where no window of the game is, so that nothing shows a hover.
        MoveTo(x_.Width() - 1, x_.Height() - 1);
        Require(WaitUntil(60s, [&] { return (main_ = x_.Find(MainTitle)) != 0; }), "the main window did not show");
        std::this_thread::sleep_for(Wine() ? 2500ms : 1500ms);
        x_.Focus(main_);
        Settle();
        Shoot("main", main_);

        OpenMenu(XK_g, "game");
        // The menu closed, and the menu bar left, as the player leaves them.
        for (int i = 0; i < 2; ++i) {
            x_.Type(XK_Escape);
            std::this_thread::sleep_for(300ms);
        }
        OpenMenu(XK_h, "help");
        x_.Type(XK_i);   // View Instructions
        Window instructions = 0;
        Require(WaitUntil(10s, [&] { return (instructions = x_.Find(InstructionsTitle)) != 0; }),
                "the instructions window did not show");
        // Back to the main window, so the instructions show no caret: a press on its bare
        // corner beside the instructions window, which Wine takes for a change of the active
        // window as a change of the X server's focus is not; then the pointer out of the way.
        std::this_thread::sleep_for(500ms);
        const auto place = x_.Place(main_);
        Require(place.has_value(), "the main window is gone");
        MoveTo(place->x + 2, place->y + place->height - 3);
        x_.Press(place->x + 2, place->y + place->height - 3);
        MoveTo(x_.Width() - 1, x_.Height() - 1);
        Settle();
        ShootClient("instructions", instructions);
        Stop();
    }

    ~Shooter()
    {
        Stop();
        if (pointer_)
            XCloseDisplay(pointer_);
    }

private:
    bool Wine() const { return !geometryTool_.empty(); }

    void Start(const std::string& program, const std::string& folder)
    {
        pid_ = fork();
        Require(pid_ >= 0, "cannot fork");
        if (pid_ == 0) {
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            if (Wine()) {
                unsetenv("QT_QPA_PLATFORM");
                execlp("wine", "wine", program.c_str(), static_cast<char*>(nullptr));
            } else {
                setenv("QT_QPA_PLATFORM", "xcb", 1);
                execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        }
    }

    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    // Under Wine a press counts only once the pointer has entered the window, a moment before.
    void MoveTo(int screenX, int screenY)
    {
        XTestFakeMotionEvent(pointer_, -1, screenX, screenY, CurrentTime);
        XSync(pointer_, False);
        std::this_thread::sleep_for(100ms);
    }

    // Long enough for a repaint, a menu's showing and Wine's copy to the X window.
    void Settle() const { std::this_thread::sleep_for(Wine() ? 1200ms : 700ms); }

    void Shoot(const std::string& name, Window window)
    {
        const Bitmap shot = x_.Grab(window);
        Require(shot.Width > 0, "the window of " + name + " is gone");
        WritePpm(out_ + "/" + name + ".ppm", shot);
    }

    // Under Wine a tool window's X window holds the frame Wine draws; Windows tells where its
    // client area lies.
    void ShootClient(const std::string& name, Window window)
    {
        if (!Wine())
            return Shoot(name, window);
        FILE* answer = popen(("wine '" + geometryTool_ + "' '" + InstructionsTitle + "'").c_str(), "r");
        Require(answer != nullptr, "cannot run " + geometryTool_);
        char line[256] = "";
        const bool read = std::fgets(line, sizeof line, answer) != nullptr;
        pclose(answer);
        int wx, wy, ww, wh, cx, cy, cw, ch, border;
        Require(read && std::sscanf(line, "window %d %d %d %d client %d %d %d %d border %d", &wx, &wy, &ww, &wh, &cx,
                                    &cy, &cw, &ch, &border) == 9,
                "Windows did not tell where the instructions window is");
        const auto place = x_.Place(window);
        Require(place.has_value(), "the instructions window is gone");
        const Bitmap shot = x_.Grab(window, cx - place->x, cy - place->y, cw, ch);
        Require(shot.Width > 0, "the instructions window is gone");
        WritePpm(out_ + "/" + name + ".ppm", shot);
    }

    // A menu opened from the keyboard, as both builds draw it: the menu and the menu bar over it,
    // and where the menu stands against the main window.
    void OpenMenu(KeySym letter, const std::string& name)
    {
        std::set<Window> before;
        for (Window w : x_.Viewable())
            before.insert(w);
        x_.Type(letter, XK_Alt_L);
        Window menu = 0;
        Require(WaitUntil(10s,
                          [&] {
                              for (Window w : x_.Viewable())
                                  if (!before.count(w) && x_.Place(w) && x_.Place(w)->overrideRedirect)
                                      return (menu = w) != 0;
                              return false;
                          }),
                "the " + name + " menu did not open");
        Settle();
        Shoot(name + "-menu", menu);
        Shoot(name + "-menubar", main_);
        const auto m = x_.Place(menu), w = x_.Place(main_);
        Require(m && w, "the " + name + " menu closed");
        std::ofstream(out_ + "/" + name + "-menu.place") << m->x - w->x << ' ' << m->y - w->y << '\n';
    }

    XScreen x_;
    Display* pointer_ = XOpenDisplay(nullptr);
    std::string geometryTool_, out_;
    pid_t pid_ = -1;
    Window main_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Comparing two sets.

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// Where a menu stood against the main window, and its size.
Rect MenuRect(const std::string& set, const std::string& menu)
{
    Rect rect;
    std::ifstream(set + "/" + menu + ".place") >> rect.x >> rect.y;
    const Bitmap shot = ReadPpm(set + "/" + menu + ".ppm");
    rect.width = shot.Width;
    rect.height = shot.Height;
    return rect;
}

// The pixels that differ where they may not: the clock's digits may, and what the screen shows
// of the main window beneath an open menu is the menu's, compared on its own.
int Compare(const std::string& name, const Bitmap& expected, const Bitmap& actual, double scale,
            const std::vector<Rect>& menus, Bitmap& marked)
{
    if (expected.Width != actual.Width || expected.Height != actual.Height) {
        std::printf("  %s: %d x %d, expected %d x %d\n", name.c_str(), actual.Width, actual.Height, expected.Width,
                    expected.Height);
        return -1;
    }
    const bool main = name == "main" || name.ends_with("-menubar");
    const int top = expected.Height - int(std::lround(ClientHeight * scale));
    const Rect clock{int(DigitsLeft * scale), top + int(DigitsTop * scale),
                     int(std::ceil((DigitsRight - DigitsLeft) * scale)) + 2,
                     int(std::ceil((DigitsBottom - DigitsTop) * scale)) + 2};
    const auto allowed = [&](int x, int y) {
        if (main && clock.Holds(x, y))
            return true;
        return std::any_of(menus.begin(), menus.end(), [&](const Rect& menu) { return menu.Holds(x, y); });
    };
    marked = actual;
    int differing = 0;
    for (int y = 0; y < actual.Height; ++y)
        for (int x = 0; x < actual.Width; ++x)
            if (actual.Row(y)[x] != expected.Row(y)[x] && !allowed(x, y)) {
                ++differing;
                marked.Row(y)[x] = 0xFFFF00FFu;
            }
    return differing;
}

int CompareSets(const std::string& linux, const std::string& wine, double scale)
{
    int failures = 0;
    for (const std::string name : {"main", "game-menu", "game-menubar", "help-menu", "help-menubar", "instructions"}) {
        std::vector<Rect> menus;
        if (name.ends_with("-menubar")) {
            const std::string menu = name.substr(0, name.find('-')) + "-menu";
            menus = {MenuRect(linux, menu), MenuRect(wine, menu)};
        }
        Bitmap marked;
        const int differing = Compare(name, ReadPpm(linux + "/" + name + ".ppm"), ReadPpm(wine + "/" + name + ".ppm"),
                                      scale, menus, marked);
        if (differing == 0) {
            std::printf("  %s: the same\n", name.c_str());
            continue;
        }
        ++failures;
        if (differing > 0) {
            std::printf("  %s: %d pixels differ (marked in magenta: %s/%s-differs.ppm)\n", name.c_str(), differing,
                        wine.c_str(), name.c_str());
            WritePpm(wine + "/" + name + "-differs.ppm", marked);
        }
    }
    // A menu is placed in the screen's layout coordinates and then in device pixels, so at a
    // fractional scale where it lands depends on where the window stands on the screen, by up
    // to a device pixel; the two builds' windows do not stand in the same place.
    const int slack = scale == std::floor(scale) ? 0 : 1;
    for (const std::string name : {"game-menu", "help-menu"}) {
        const Rect expected = MenuRect(linux, name), actual = MenuRect(wine, name);
        if (std::abs(expected.x - actual.x) > slack || std::abs(expected.y - actual.y) > slack) {
            ++failures;
            std::printf("  %s: at %d, %d against the main window, expected at %d, %d\n", name.c_str(), actual.x,
                        actual.y, expected.x, expected.y);
        }
    }
    return failures;
}

}   // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        if (arguments.size() == 4 && arguments[0] == "--compare")
            return CompareSets(arguments[1], arguments[2], std::stod(arguments[3])) == 0 ? 0 : 1;
        if (arguments.size() == 3 || (arguments.size() == 5 && arguments[0] == "--wine")) {
            const bool wine = arguments.size() == 5;
            Shooter(wine ? arguments[1] : std::string(), arguments.back())
                .Run(arguments[wine ? 2 : 0], arguments[wine ? 3 : 1]);
            return 0;
        }
    } catch (const std::exception& error) {
        std::printf("FAIL: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: %s [--wine GEOMETRY] PROGRAM FOLDER OUTPUT\n"
                 "  starts PROGRAM (the Windows build under Wine, with GEOMETRY telling where Windows has a\n"
                 "  window) in FOLDER and writes into OUTPUT what the X server shows of the main window, its\n"
                 "  Game and Help menus open and the instructions window (PPM files)\n"
                 "       %s --compare LINUX WINE SCALE\n"
                 "  compares two such folders pixel for pixel; the clock's digits may differ\n",
                 argv[0], argv[0]);
    return 2;
}
