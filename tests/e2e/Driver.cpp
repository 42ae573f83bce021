// tests/e2e/Driver.cpp: plays the built program from outside its process, on an X server: finds
// its windows, compares the screen with the board the tiles predict, clicks, types and reads
// the exit status. With --wine it plays the Windows build under Wine, against the same
// prediction.
#include "pictures/readers/Bitmap.h"
#include "pictures/readers/BitmapFile.h"
#include "pictures/Pictures.h"
#include "tests/support/BitmapFiles.h"
#include "tests/support/Boards.h"
#include "tests/support/Driving.h"
#include "tests/support/JpegSupport.h"
#include "tests/support/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set by --wine: the program is the Windows build, started as "wine PROGRAM ..." with Wine's
// settings (WINEPREFIX, ...) from the environment. Wine on an X server without a window manager
// differs in a few ways from a Linux program, each handled where it matters.
bool UnderWine = false;
// Under Wine, the Windows program that tells where Windows has a window (Geometry.cpp in
// tests/windows/e2e): the X server cannot tell the frames there.
std::string WindowsGeometryTool;
// Under Wine, the Windows program that tells what Windows knows of a window and acts on its
// controls (Query.cpp in tests/windows/e2e).
std::string WindowsQueryTool;

constexpr char MainTitle[] = "Pictaria - Quillmoor Studios";
constexpr char SplashTitle[] = "Quillmoor Studios";
constexpr char VictoryTitle[] = "Congratulations!";
constexpr int BoardWidth = 321, BoardHeight = 240, TileWidth = 107, TileHeight = 80;

// ---------------------------------------------------------------------------------------------
// The board as the tiles predict it.

bool SameBlock(const Bitmap& a, int ax, int ay, const Bitmap& b, int bx, int by, int width, int height)
{
    for (int y = 0; y < height; ++y)
        if (!std::equal(a.Row(ay + y) + ax, a.Row(ay + y) + ax + width, b.Row(by + y) + bx))
            return false;
    return true;
}

// The whole screen, when a check fails: while the program still shows what it showed then.
void SaveScreen()
{
    try {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return;
        const Window root = DefaultRootWindow(display);
        XCloseDisplay(display);
        XScreen x;
        std::printf("the screen: %s\n", WritePpm("e2e-screen.ppm", x.Grab(root)).c_str());
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------------------------------------
// The program as a user starts it.

class Program {
public:
    Program(const std::string& path, const std::string& folder, const std::vector<std::string>& arguments)
    {
        started_ = Clock::now();
        pid_ = fork();
        Check(pid_ >= 0, "cannot fork");
        if (pid_ == 0) {
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            // Wine gives the Windows program this folder as its current one (on drive Z:).
            std::vector<char*> argv;
            if (UnderWine) {
                unsetenv("QT_QPA_PLATFORM");   // the Windows build has only its own platform plugin
                argv.push_back(const_cast<char*>("wine"));
            } else {
                setenv("QT_QPA_PLATFORM", "xcb", 1);
            }
            argv.push_back(const_cast<char*>(path.c_str()));
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            if (UnderWine)
                execvp("wine", argv.data());
            else
                execv(path.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Program()
    {
        if (!status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    Clock::time_point Started() const { return started_; }

    // The exit status once the process has ended by exiting; a crash counts as a failure.
    std::optional<int> Ended()
    {
        int status = 0;
        if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
            Check(WIFEXITED(status), "the program was killed by signal " + std::to_string(WTERMSIG(status)));
            status_ = WEXITSTATUS(status);
        }
        return status_;
    }

    void CheckRunning()
    {
        if (const auto status = Ended())
            throw Failure("the program ended early with status " + std::to_string(*status) + ", " +
                          std::to_string(SecondsSince(started_)) + " s after it was started");
    }

    int WaitForExit(const std::string& after)
    {
        Check(WaitUntil(10, [&] { return Ended().has_value(); }), "the program did not end after " + after);
        return *status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    Clock::time_point started_;
};

// A press at a place on the screen. Under Wine without a window manager a press on a window
// counts only once the pointer has entered it, so the pointer goes there first and the press
// follows a moment later, as a hand's would.
void PressAt(XScreen& x, int screenX, int screenY, unsigned button = Button1)
{
    if (UnderWine) {
        static Display* const pointer = XOpenDisplay(nullptr);
        Check(pointer != nullptr, "cannot open the X display to move the pointer");
        XTestFakeMotionEvent(pointer, -1, screenX, screenY, CurrentTime);
        XSync(pointer, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    x.Press(screenX, screenY, button);
}

// A top-level window as the player sees it: its outer frame and its client area on the screen.
struct Placed {
    Geometry frame, client;
};

using ::Describe;   // the board's, beside the geometry's below

std::string Describe(const Geometry& g)
{
    return std::to_string(g.width) + " x " + std::to_string(g.height) + " at " + std::to_string(g.x) + ", " +
           std::to_string(g.y);
}

// On Linux the X server knows both: the window manager's frame, or the window when none frames
// it, and the window. Under Wine without a window manager, an X window is the client area of a
// captioned window, or, where Wine draws the frame itself, the whole window; so Windows is asked,
// and the frame is Windows' window rectangle as Qt 6 means it: Qt takes an invisible resize
// border of Windows 10 and later to lie at its left, right and bottom, where Windows 10 draws
// none, and places the frame the player sees where it was asked to be.
std::optional<Placed> PlaceOf(XScreen& x, Window window, const std::string& title)
{
    if (!UnderWine) {
        const auto frame = x.Frame(window), client = x.Place(window);
        if (!frame || !client)
            return std::nullopt;
        return Placed{*frame, *client};
    }
    Check(!WindowsGeometryTool.empty() && WindowsGeometryTool.find('\'') == std::string::npos &&
              title.find('\'') == std::string::npos,
          "no program to ask Windows where its windows are");
    FILE* answer = popen(("wine '" + WindowsGeometryTool + "' '" + title + "'").c_str(), "r");
    Check(answer != nullptr, "cannot run " + WindowsGeometryTool);
    char line[256] = "";
    const bool read = std::fgets(line, sizeof line, answer) != nullptr;
    pclose(answer);
    Placed placed;
    Geometry& outer = placed.frame;
    Geometry& client = placed.client;
    int border = 0;
    if (!read || std::sscanf(line, "window %d %d %d %d client %d %d %d %d border %d", &outer.x, &outer.y, &outer.width,
                             &outer.height, &client.x, &client.y, &client.width, &client.height, &border) != 9)
        return std::nullopt;
    outer.x += border;
    outer.width -= 2 * border;
    outer.height -= border;
    return placed;
}

// ---------------------------------------------------------------------------------------------
// What Windows knows of the game's windows under Wine: the system's boxes and dialog, owners.

// The lines the querying program answers for a command on the window of a title.
std::vector<std::string> AskWindows(const std::vector<std::string>& arguments)
{
    std::string command = "wine '" + WindowsQueryTool + "'";
    for (const std::string& argument : arguments) {
        Check(argument.find('\'') == std::string::npos, "cannot pass " + argument + " to the querying program");
        command += " '" + argument + "'";
    }
    FILE* answer = popen(command.c_str(), "r");
    Check(answer != nullptr, "cannot run " + WindowsQueryTool);
    std::vector<std::string> lines;
    char line[4096];
    while (std::fgets(line, sizeof line, answer)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        lines.push_back(text);
    }
    pclose(answer);
    return lines;
}

// A top-level window as Windows has it: its handle, class, owner's handle and extended style.
struct SystemWindow {
    unsigned long long handle = 0, owner = 0;
    std::string windowClass;
    unsigned long extendedStyle = 0;
};

std::optional<SystemWindow> SystemWindowOf(const std::string& title)
{
    const std::vector<std::string> lines = AskWindows({"window", title});
    SystemWindow found;
    char name[256] = "";
    if (lines.empty() || std::sscanf(lines[0].c_str(), "window %llx class %255s owner %llx exstyle %lx", &found.handle,
                                     name, &found.owner, &found.extendedStyle) != 4)
        return std::nullopt;
    found.windowClass = name;
    return found;
}

// A control of a window as Windows has it.
struct SystemControl {
    int id = 0;
    std::string controlClass;
    unsigned long style = 0;
    bool visible = false;
    bool icon = false;   // a static control that holds an icon
    std::string text;    // a line break as "\n"
};

std::vector<SystemControl> SystemControlsOf(const std::string& title)
{
    std::vector<SystemControl> controls;
    for (const std::string& line : AskWindows({"controls", title})) {
        SystemControl control;
        char name[256] = "";
        int visible = 0, icon = 0, consumed = 0;
        if (std::sscanf(line.c_str(), "control %d class %255s style %lx visible %d icon %d text %n", &control.id, name,
                        &control.style, &visible, &icon, &consumed) == 5 &&
            consumed > 0) {
            control.controlClass = name;
            control.visible = visible != 0;
            control.icon = icon != 0;
            control.text = line.substr(std::size_t(consumed));
            controls.push_back(control);
        }
    }
    return controls;
}

// The congratulations box is Windows' own message box, owned by the main window: its text, no
// icon, one button, OK.
void CheckSystemVictoryBox(std::size_t moves)
{
    const auto box = SystemWindowOf(VictoryTitle);
    const auto main = SystemWindowOf(MainTitle);
    Check(box && main, "Windows knows no \"Congratulations!\" box beside the main window");
    Check(box->windowClass == "#32770",
          "the congratulations box is of class " + box->windowClass + ", not the system's #32770");
    Check(box->owner == main->handle, "the congratulations box is not owned by the main window");
    const std::vector<SystemControl> controls = SystemControlsOf(VictoryTitle);
    const auto counted = [&](auto test) { return std::count_if(controls.begin(), controls.end(), test); };
    const std::string start = "You finished the puzzle with\\n" + std::to_string(moves) + " moves in ";
    const std::string end = " seconds!\\n\\nSelect New Game from the\\nmenu to play again.";
    Check(counted([&](const SystemControl& c) {
              return c.visible && c.controlClass == "Static" && c.text.rfind(start, 0) == 0 &&
                     c.text.size() > start.size() + end.size() &&
                     c.text.compare(c.text.size() - end.size(), end.size(), end) == 0;
          }) == 1,
          "the congratulations box does not show its text for " + std::to_string(moves) + " moves");
    Check(counted([](const SystemControl& c) { return c.visible && c.icon; }) == 0,
          "the congratulations box shows an icon");
    Check(counted([](const SystemControl& c) { return c.visible && c.controlClass == "Button"; }) == 1 &&
              counted([](const SystemControl& c) {
                  return c.visible && c.controlClass == "Button" && c.id == 1 && c.text == "OK";
              }) == 1,
          "the congratulations box has other buttons than one OK");
}

// ---------------------------------------------------------------------------------------------
// The game's board on the screen.

class Game {
public:
    // At device pixel ratio scale the board and its cells are scale times as large on the
    // screen, and picture is the board's picture at that size.
    Game(XScreen& x, Program& program, const Bitmap& picture, int scale = 1)
        : x_(x), program_(program), tw_(TileWidth * scale), th_(TileHeight * scale)
    {
        tiles_ = TilesOf(picture);
        candidates_.assign(tiles_.begin(), tiles_.end());
        candidates_[EmptyPiece] = Bitmap{};
        candidates_[EmptyPiece].SetSize(tw_, th_);   // the empty cell: white
        for (std::size_t a = 0; a < candidates_.size(); ++a)
            for (std::size_t b = a + 1; b < candidates_.size(); ++b)
                Check(candidates_[a].Pixels != candidates_[b].Pixels,
                      "the test picture has two tiles alike, so the board cannot be read");
    }

    Window WaitForMain()
    {
        Check(WaitUntil(20,
                        [&] {
                            program_.CheckRunning();
                            return (main_ = x_.Find(MainTitle)) != 0;
                        }),
              "the main window did not appear");
        return main_;
    }

    // Finds the board in the main window: the place where each 107 x 80 cell shows one tile
    // of the picture, all different, with the empty cell white at the bottom right. Waits
    // until it has been painted.
    Arrangement WaitForBoard()
    {
        std::optional<Arrangement> found;
        const bool ok = WaitUntil(10, [&] {
            program_.CheckRunning();
            const Bitmap shot = x_.Grab(main_);
            for (int y = 0; !found && y + 3 * th_ <= shot.Height; ++y)
                for (int x = 0; !found && x + 3 * tw_ <= shot.Width; ++x)
                    if (const Arrangement board = Read(shot, x, y, true); EmptyCell(board) == 8 && Complete(board)) {
                        found = board;
                        boardX_ = x;
                        boardY_ = y;
                    }
            return found.has_value();
        });
        Check(ok, "no board with the white empty cell at the bottom right was found in the main window");
        return *found;
    }

    // Where the board lies in the main window, in device pixels.
    int BoardX() const { return boardX_; }
    int BoardY() const { return boardY_; }

    // Waits until the board on the screen equals the expected image pixel for pixel.
    void Expect(const Bitmap& expected, const std::string& what)
    {
        Bitmap shot;
        if (WaitUntil(5, [&] {
                program_.CheckRunning();
                shot = x_.Grab(main_, boardX_, boardY_, 3 * tw_, 3 * th_);
                return shot.Pixels == expected.Pixels;
            }))
            return;
        const std::string expectedFile = WritePpm("e2e-expected.ppm", expected);
        const std::string actualFile = WritePpm("e2e-actual.ppm", shot);
        throw Failure(what + ": the board differs from the prediction, " + PictureDifference(shot, expected) +
                      "; it shows " + (shot.Empty() ? std::string("nothing") : Describe(Read(shot, 0, 0))) + " (" +
                      actualFile + ", " + expectedFile + ")");
    }

    void Expect(const Arrangement& board, const std::string& what) { Expect(ExpectedBoard(tiles_, board), what); }

    // The tile-number overlays the game has loaded, read from the folder it was started in:
    // the first count of them (the game stops loading at a missing one).
    void LoadOverlays(const std::string& folder, int count = 9)
    {
        overlays_.clear();
        for (int digit = 1; digit <= count; ++digit)
            overlays_.push_back(LoadBitmapFile(folder + "/Images/Numbers/" + std::to_string(digit) + ".bmp"));
    }

    // The board with the tile numbers on, those of the overlays loaded.
    Bitmap Numbered(const Arrangement& board) const { return NumberedBoard(tiles_, board, overlays_); }

    // The square of the "Show Tile Numbers" check box, left of its caption (and of the focus
    // frame drawn around the caption), placed from the board: the board image lies at (184, 41)
    // of the client area and the box at (16, 96).
    Bitmap CheckSquare() { return x_.Grab(main_, boardX_ - 184 + 16, boardY_ - 41 + 96, 13, 17); }

    // The left end of the banner pnlVictoryMessage, which lies at (64, 8) of the client area:
    // the part above the score box and left of the board's panel, where no other control is.
    Bitmap BannerEnd() { return x_.Grab(main_, boardX_ - 184 + 64, boardY_ - 41 + 8, 112, 24); }

    // Types a key that toggles the tile numbers into whatever window has the keyboard now,
    // without giving it to the main window first, and waits until the check box shows them
    // toggled; on an unsolved board, until the board shows them or not as it must.
    void ToggleNumbers(KeySym key, KeySym modifier, const std::optional<Arrangement>& board, const std::string& after)
    {
        if (unchecked_.Empty())
            throw Failure("the unticked check box was never seen");
        numbers_ = !numbers_;
        x_.Type(key, modifier);
        const std::string what = std::string(key == XK_space ? "the space bar" : "Alt+T") + " after " + after;
        // Alt+T shows the box pressed for a moment before it clicks it; ticked, it looks the
        // same twice over a while.
        Check(WaitUntil(5,
                        [&] {
                            program_.CheckRunning();
                            const Bitmap square = CheckSquare();
                            if (!numbers_)
                                return square.Pixels == unchecked_.Pixels;
                            if (!ticked_.Empty())
                                return square.Pixels == ticked_.Pixels;
                            if (square.Pixels == unchecked_.Pixels)
                                return false;
                            std::this_thread::sleep_for(std::chrono::milliseconds(300));
                            if (CheckSquare().Pixels != square.Pixels)
                                return false;
                            ticked_ = square;
                            return true;
                        }),
              what + " did not " + (numbers_ ? "tick" : "untick") + " the check box");
        if (board)
            Expect(numbers_ ? Numbered(*board) : ExpectedBoard(tiles_, *board),
                   what + (numbers_ ? ", which showed the tile numbers" : ", which hid the tile numbers"));
    }

    // Both keys, twice each: the numbers on and off with the space bar, then with Alt+T.
    void ToggleNumbersBothWays(const std::optional<Arrangement>& board, const std::string& after)
    {
        for (KeySym key : {XK_space, XK_t})
            for (int twice = 0; twice < 2; ++twice)
                ToggleNumbers(key, key == XK_t ? XK_Alt_L : NoSymbol, board, after);
        Step("the space bar and Alt+T toggle the tile numbers after " + after);
    }

    // The check box as it looks unticked, to tell its state later; the numbers must be off.
    void NoteUntickedBox()
    {
        unchecked_ = CheckSquare();
        ticked_ = Bitmap{};
    }

    void Press(int boardX, int boardY, unsigned button = Button1)
    {
        const auto place = x_.Place(main_);
        Check(place.has_value(), "the main window is gone");
        PressAt(x_, place->x + boardX_ + boardX, place->y + boardY_ + boardY, button);
    }

    void Click(int cell, unsigned button = Button1)
    {
        Press(cell % 3 * tw_ + tw_ / 2, cell / 3 * th_ + th_ / 2, button);
    }

    // Opens a menu with Alt and its letter (the Game menu unless told), waits for it to drop
    // down, and picks an item by its letter.
    void Menu(KeySym item, KeySym menu = XK_g)
    {
        x_.Focus(main_);
        x_.Type(menu, XK_Alt_L);
        Check(WaitUntil(5,
                        [&] {
                            program_.CheckRunning();
                            for (Window window : x_.Viewable())
                                if (const auto place = x_.Place(window);
                                    window != main_ && place && place->overrideRedirect)
                                    return true;
                            return false;
                        }),
              "Alt and the menu's letter did not open the menu");
        x_.Type(item);
    }

private:
    // The piece each cell of the board at (x, y) of the shot shows, -1 where none fits; when
    // searching, it stops at the first cell that shows no tile.
    Arrangement Read(const Bitmap& shot, int x, int y, bool searching = false) const
    {
        Arrangement board;
        board.fill(-1);
        for (int cell = 0; cell < 9; ++cell) {
            for (int piece = 0; piece < 9 && board[cell] < 0; ++piece)
                if (SameBlock(shot, x + cell % 3 * tw_, y + cell / 3 * th_, candidates_[piece], 0, 0, tw_, th_))
                    board[cell] = piece;
            if (searching && board[cell] < 0)
                break;
        }
        return board;
    }

    static bool Complete(const Arrangement& board)
    {
        Arrangement sorted = board;
        std::sort(sorted.begin(), sorted.end());
        return sorted == Home;
    }

    XScreen& x_;
    Program& program_;
    std::array<Bitmap, 9> tiles_;      // the picture's tiles, by piece
    const int tw_, th_;                // a cell in device pixels
    std::vector<Bitmap> candidates_;   // the tiles of pieces 0 to 7, then the white empty cell
    Window main_ = 0;
    int boardX_ = 0, boardY_ = 0;    // the board's place in the main window
    std::vector<Bitmap> overlays_;   // the tile-number overlays the game loaded, by piece
    bool numbers_ = false;           // whether the tile numbers are on
    Bitmap unchecked_, ticked_;      // the check box's square, unticked and ticked
};

// The splash has no taskbar button of its own. On Linux it says it is a splash screen or that it
// skips the taskbar; under Wine, Windows gives a button to no tool window and to no owned window.
void CheckNoTaskbarButton(XScreen& x, Window splash)
{
    if (!UnderWine) {
        Check(x.Lists(splash, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_SPLASH") ||
                  x.Lists(splash, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"),
              "the splash is neither a splash window nor kept from the taskbar");
        return;
    }
    const auto window = SystemWindowOf(SplashTitle);
    Check(window.has_value(), "Windows knows no splash window");
    constexpr unsigned long ToolWindow = 0x80, AppWindow = 0x40000;
    Check(!(window->extendedStyle & AppWindow) && (window->owner || (window->extendedStyle & ToolWindow)),
          "the splash is an unowned window that is not a tool window: it has a taskbar button of its own");
    // Wine tells the desktop the same.
    Check(x.Lists(splash, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"),
          "Wine does not keep the splash from the taskbar");
}

// ---------------------------------------------------------------------------------------------
// The scenarios.

// A whole game: the first board, refused presses, slides, the solution, the congratulations,
// a new game from the menu and Exit from the menu.
void PlayAGame(XScreen& x, const std::string& path, const std::string& folder, const Bitmap& picture)
{
    std::printf("A game played to the end, ended by Exit\n");
    // Neither a first argument that differs in case nor "-splash" as the second shows a splash.
    Program program(path, folder, {"-Splash", "-splash"});
    Game game(x, program, picture);
    Check(WaitUntil(20,
                    [&] {
                        program.CheckRunning();
                        Check(!x.Find(SplashTitle), "a splash window appeared without \"-splash\" first");
                        return x.Find(MainTitle) != 0;
                    }),
          "the main window did not appear");
    game.WaitForMain();
    Arrangement board = game.WaitForBoard();
    Step("first board " + Describe(board) + " after " + std::to_string(SecondsSince(program.Started())) + " s");
    Check(board != Home, "the first board is already solved");
    game.NoteUntickedBox();
    // Before the win, the banner's place is the plain background.
    const Bitmap noBanner = game.BannerEnd();
    if (noBanner.Empty() ||
        !std::all_of(noBanner.Pixels.begin(), noBanner.Pixels.end(), [&](Colour c) { return c == noBanner.Pixels[0]; }))
        throw Failure("the banner's place shows something before the game is won (" +
                      WritePpm("e2e-banner.ppm", noBanner) + ")");

    // Presses that must change nothing, with the empty cell in the bottom-right corner.
    struct Refused {
        const char* what;
        int x, y;
        unsigned button;
    };
    const auto centre = [](int cell, unsigned button, const char* what) {
        return Refused{what, cell % 3 * TileWidth + TileWidth / 2, cell / 3 * TileHeight + TileHeight / 2, button};
    };
    const Refused refused[] = {
        centre(8, Button1, "the empty cell"),
        centre(4, Button1, "a tile diagonal to the empty cell"),
        centre(6, Button1, "a tile two cells away in the empty cell's row"),
        centre(2, Button1, "a tile two cells away in the empty cell's column"),
        {"the board's last pixel column, in the row of a tile beside the empty cell", BoardWidth - 1, 120, Button1},
        centre(5, Button3, "a right press on a tile beside the empty cell"),
        centre(7, Button2, "a middle press on a tile beside the empty cell"),
    };
    // Presses are handled in order, so the slide that follows each one shows that it was handled.
    // It moves the other tile beside the empty cell than the one pressed: had the press slid its
    // tile, this click would be refused and the board would show it. The slide back puts the
    // empty cell in the corner again for the next press.
    for (const Refused& press : refused) {
        game.Press(press.x, press.y, press.button);
        const int pressed = std::min(press.y / TileHeight, 2) * 3 + std::min(press.x / TileWidth, 2);
        const int other = pressed == 5 ? 7 : 5;
        board = Slide(board, other);
        game.Click(other);
        game.Expect(board, std::string("a slide after a press on ") + press.what + ", which must change nothing");
        board = Slide(board, 8);
        game.Click(8);
        game.Expect(board, "the tile slid back up");
    }
    Step("presses beside the rules changed nothing; slides moved exactly the clicked tile");

    const auto clicks = SolvingClicks(board);
    Check(clicks.has_value(), "the board's arrangement cannot be solved");
    const std::vector<int> solution = *clicks;
    Step("solving in " + std::to_string(solution.size()) + " clicks");
    Clock::time_point won;
    for (std::size_t i = 0; i < solution.size(); ++i) {
        board = Slide(board, solution[i]);
        won = Clock::now();
        game.Click(solution[i]);
        if (i + 1 < solution.size())
            game.Expect(board,
                        "click " + std::to_string(i + 1) + " of the solution, on cell " + std::to_string(solution[i]));
    }
    game.Expect(picture, "the winning click: the whole picture, its ninth tile included");
    Step("the whole picture is shown");

    Window box = 0;
    Check(WaitUntil(10,
                    [&] {
                        program.CheckRunning();
                        return (box = x.Find(VictoryTitle)) != 0;
                    }),
          "no \"Congratulations!\" window appeared after the winning click");
    const double delay = SecondsSince(won);
    Step("\"Congratulations!\" after " + std::to_string(delay) + " s");
    if (UnderWine) {
        CheckSystemVictoryBox(solution.size() + 2 * std::size(refused));
        Step("the congratulations box is Windows' own, owned by the main window, with its text and one OK");
    }
    Check(delay >= 0.7,
          "the congratulations came " + std::to_string(delay) + " s after the winning click, before 750 ms");
    x.Focus(box);
    x.Type(XK_Return);
    Check(WaitUntil(5, [&] { return x.Find(VictoryTitle) == 0; }), "Enter did not close the congratulations box");
    game.Expect(picture, "after the congratulations box closed");
    // Then the banner: white lettering with a dark edge.
    Bitmap banner;
    const auto shows = [&](auto test) { return std::any_of(banner.Pixels.begin(), banner.Pixels.end(), test); };
    if (!WaitUntil(5, [&] {
            program.CheckRunning();
            banner = game.BannerEnd();
            return shows([](Colour c) { return (c & 0xFFFFFF) == 0xFFFFFF; }) && shows([](Colour c) {
                       return (c >> 16 & 0xFF) < 0x40 && (c >> 8 & 0xFF) < 0x40 && (c & 0xFF) < 0x40;
                   });
        }))
        throw Failure("no banner showed after the congratulations box closed (" + WritePpm("e2e-banner.ppm", banner) +
                      ")");
    Step("the banner shows");
    // The window was disabled while the box was up; enabled again, its check box has the focus.
    // The solved picture shows no numbers, so only the check box tells.
    game.ToggleNumbersBothWays(std::nullopt, "the congratulations box closed");
    game.Expect(picture, "the solved picture after the tile numbers were toggled");

    // The main window takes menu commands and clicks again.
    game.Menu(XK_n);
    board = game.WaitForBoard();
    Check(board != Home, "the new game's board is already solved");
    Check(WaitUntil(5, [&] { return game.BannerEnd().Pixels == noBanner.Pixels; }), "New Game did not hide the banner");
    const int tile = board[5] != EmptyPiece ? 5 : 7;
    board = Slide(board, tile);
    game.Click(tile);
    game.Expect(board, "a slide in the game started by New Game after the win");
    Step("New Game from the menu: " + Describe(board) + " after a slide");

    game.Menu(XK_x);
    const int status = program.WaitForExit("Exit from the Game menu");
    Check(status == 1, "Exit from the Game menu ended the program with status " + std::to_string(status) + ", not 1");
    Step("Exit: status 1");
}

// "-splash": the splash alone first, then the main window; closing the window ends with 0.
void SplashThenClose(XScreen& x, const std::string& path, const std::string& folder, const Bitmap& picture)
{
    std::printf("The splash, then the main window, ended by closing it\n");
    Program program(path, folder, {"-splash"});
    Game game(x, program, picture);
    bool splashSeen = false;
    Check(WaitUntil(20,
                    [&] {
                        program.CheckRunning();
                        const Window splash = x.Find(SplashTitle);
                        const Window main = x.Find(MainTitle);
                        Check(!(splash && main), "the splash and the main window were shown together");
                        if (splash && !splashSeen) {
                            splashSeen = true;
                            const auto place = x.Place(splash);
                            Check(place && place->width == 617 && place->height == 231, "the splash is not 617 x 231");
                            Check(std::abs(place->x - (x.Width() - 617) / 2) <= 1 &&
                                      std::abs(place->y - (x.Height() - 231) / 2) <= 1,
                                  "the splash is not centred on the screen");
                            // A splash window has no decorations by its type; asked or not, none are drawn.
                            Check(x.Borderless(splash) ||
                                      x.Lists(splash, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_SPLASH"),
                                  "the splash window asks for a border");
                            if (const auto frame = x.Frame(splash); frame && !x.WindowManager().empty())
                                Check(frame->width == 617 && frame->height == 231,
                                      "the window manager draws a frame around the splash: " + Describe(*frame));
                            CheckNoTaskbarButton(x, splash);
                            Step("splash after " + std::to_string(SecondsSince(program.Started())) + " s");
                        }
                        Check(splashSeen || !main, "the main window appeared before the splash");
                        return main != 0;
                    }),
          "the main window did not appear after the splash");
    const double shown = SecondsSince(program.Started());
    Step("main window after " + std::to_string(shown) + " s");
    Check(shown >= 2.0 && shown <= 8.0,
          "the main window came " + std::to_string(shown) + " s after start-up, not about 2.5 s");
    const Window main = game.WaitForMain();
    game.WaitForBoard();
    Check(!x.Find(SplashTitle), "the splash is still up beside the main window");

    x.Close(main);
    const int status = program.WaitForExit("closing the main window");
    Check(status == 0, "closing the main window ended the program with status " + std::to_string(status) + ", not 0");
    Step("closed: status 0");
}

// Started plainly: the main window centred by the outer size it asks for and fixed in size;
// the instructions window from the Help menu, fixed in size and centred on the main window;
// the board still plays after it is closed. Under a window manager every place is its frame's.
void WindowsInPlace(XScreen& x, const std::string& path, const std::string& folder, const Bitmap& picture)
{
    std::printf("The windows' places and sizes, and the instructions window\n");
    Program program(path, folder, {});
    Game game(x, program, picture);
    const Window main = game.WaitForMain();
    Arrangement board = game.WaitForBoard();
    game.LoadOverlays(folder);
    game.NoteUntickedBox();
    const auto placed = PlaceOf(x, main, MainTitle);
    Check(placed.has_value(), "the main window is gone");
    const Geometry frame = placed->frame;
    Step("main window " + std::to_string(placed->client.width) + " x " + std::to_string(placed->client.height) +
         " inside a frame of " + Describe(frame));
    Check(placed->client.width == 520, "the main window's client area is not 520 wide");
    Check(x.FixedSize(main), "the main window's size hints do not fix its size");
    Check(x.Allows(main, "_NET_WM_ACTION_RESIZE") != true, "the window manager offers to resize the main window");
    Check(x.Allows(main, "_NET_WM_ACTION_MAXIMIZE_HORZ") != true,
          "the window manager offers to maximise the main window");
    // The outer size it is centred by is 528 x 383, whatever frame is drawn around it.
    Check(std::abs(frame.x - (x.Width() - 528) / 2) <= 1 && std::abs(frame.y - (x.Height() - 383) / 2) <= 1,
          "the main window is not centred on the screen by its outer size of 528 x 383");

    game.Menu(XK_i, XK_h);
    constexpr char HelpTitle[] = "Pictaria - Instructions";
    Window help = 0;
    std::optional<Placed> first;
    Check(WaitUntil(10,
                    [&] {
                        program.CheckRunning();
                        help = x.Find(HelpTitle);
                        // Under a window manager the frame may come a moment after the window.
                        if (help && (first = PlaceOf(x, help, HelpTitle)) &&
                            (UnderWine || x.WindowManager().empty() == (first->frame.width == 328)))
                            return true;
                        first.reset();
                        return false;
                    }),
          "View Instructions did not show the instructions window");
    // Given time to move, as a window placed late would.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto helpPlaced = PlaceOf(x, help, HelpTitle);
    Check(helpPlaced.has_value(), "the instructions window is gone");
    const Geometry helpPlace = helpPlaced->client, helpFrame = helpPlaced->frame;
    Check(helpPlace.width == 328 && helpPlace.height == 352,
          "the instructions window's client area is " + Describe(helpPlace) + ", not 328 x 352");
    Check(x.FixedSize(help), "the instructions window's size hints do not fix its size");
    Check(first->frame.x == helpFrame.x && first->frame.y == helpFrame.y,
          "the instructions window moved after it was shown, from " + Describe(first->frame) + " to " +
              Describe(helpFrame));
    // Centred by the frames as they are drawn, the main window's where it was placed.
    const auto mainPlaced = PlaceOf(x, main, MainTitle);
    Check(mainPlaced && mainPlaced->frame.x == frame.x && mainPlaced->frame.y == frame.y, "the main window moved");
    const double dx = (helpFrame.x + helpFrame.width / 2.0) - (frame.x + frame.width / 2.0);
    const double dy = (helpFrame.y + helpFrame.height / 2.0) - (frame.y + frame.height / 2.0);
    Step("instructions window's frame " + std::to_string(helpFrame.width) + " x " + std::to_string(helpFrame.height) +
         ", its centre off the main window's by " + std::to_string(dx) + ", " + std::to_string(dy));
    Check(std::abs(dx) <= 2 && std::abs(dy) <= 2, "the instructions window is not centred on the main window");
    PressAt(x, helpPlace.x + 120 + 91 / 2, helpPlace.y + 320 + 25 / 2);   // "Close Window"
    Check(WaitUntil(5, [&] { return x.Find(HelpTitle) == 0; }),
          "a click on \"Close Window\" did not close the instructions window");
    game.ToggleNumbersBothWays(board, "the instructions window closed");

    // The picture dialog, cancelled with Esc.
    game.Menu(XK_l);
    Window dialog = 0;
    Check(WaitUntil(10,
                    [&] {
                        program.CheckRunning();
                        return (dialog = x.Find("Open")) != 0;
                    }),
          "Load Picture did not show the picture dialog");
    x.Focus(dialog);
    x.Type(XK_Escape);
    Check(WaitUntil(5, [&] { return x.Find("Open") == 0; }), "Esc did not close the picture dialog");
    game.ToggleNumbersBothWays(board, "the picture dialog closed");

    const int tile = board[5] != EmptyPiece ? 5 : 7;
    board = Slide(board, tile);
    game.Click(tile);
    game.Expect(board, "a slide after the instructions window was closed");
    Step("the board plays after the instructions window closed");

    x.Close(main);
    const int status = program.WaitForExit("closing the main window");
    Check(status == 0, "closing the main window ended the program with status " + std::to_string(status) + ", not 0");
}

std::string ReadFile(const std::string& name)
{
    std::string bytes;
    FILE* file = std::fopen(name.c_str(), "rb");
    Check(file != nullptr, "cannot read " + name);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

// A folder as a Windows program under Wine names it: on drive Z:, which Wine maps to "/".
std::string WindowsPath(const std::string& folder)
{
    std::string path = "Z:" + std::filesystem::canonical(folder).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// What the player hands to the shell: the read-me from the Help menu, once; the web address
// under the credits, once for a double click and twice for two presses apart from each other.
// On Linux the opener is a stand-in first on PATH, given the read-me's path and the site's
// address. Under Wine it is the program the Wine prefix opens .txt and .url files with (a
// stand-in too, set up by the test's script), given the file's path in the current folder.
// Either stand-in leaves one record per launch, "run.*" in the folder runs, holding its
// arguments (the Windows one ends each with a line break).
void ShellOpensOnce(XScreen& x, const std::string& path, const std::string& folder, const Bitmap& picture,
                    std::string runs)
{
    std::printf("View ReadMe.txt and the web address: one launch each, one for a double click\n");
    struct Removed {
        std::string path;
        ~Removed()
        {
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
    } removed;
    std::string readMe, site, bin;
    if (UnderWine) {
        readMe = WindowsPath(folder) + "\\ReadMe.txt";
        site = WindowsPath(folder) + "\\Quillmoor Studios.url";
        Check(std::filesystem::is_directory(runs) && std::filesystem::is_empty(runs),
              "the opener's record folder " + runs + " is missing or not empty");
    } else {
        readMe = std::filesystem::canonical(folder).string() + "/ReadMe.txt";
        site = "https://www.quillmoorstudios.com/";
        bin = folder + "-opener";
        std::filesystem::remove_all(bin);
        Check(mkdir(bin.c_str(), 0700) == 0, "cannot make a folder for the stand-in opener");
        removed.path = bin;
        runs = bin + "/runs";
        Check(mkdir(runs.c_str(), 0700) == 0, "cannot make the opener's record folder");
        Check(WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + runs + "'/part.$$ && mv '" + runs +
                                               "'/part.$$ '" + runs + "'/run.$$\n"),
              "cannot write the stand-in opener");
        Check(chmod((bin + "/xdg-open").c_str(), 0700) == 0, "cannot make the stand-in opener executable");
    }
    const auto launches = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(runs))
            if (entry.path().filename().string().rfind("run.", 0) == 0) {
                std::string record = ReadFile(entry.path().string());
                if (UnderWine && !record.empty() && record.back() == '\n')
                    record.pop_back();
                found.push_back(record);
            }
        return found;
    };
    const auto expectLaunches = [&](std::size_t readMes, std::size_t sites, const std::string& after) {
        Check(WaitUntil(10, [&] { return launches().size() >= readMes + sites; }), after + " did not start the opener");
        // Another launch would come within the time the first took.
        std::this_thread::sleep_for(std::chrono::milliseconds(UnderWine ? 1500 : 700));
        const std::vector<std::string> got = launches();
        for (const std::string& argument : got)
            Check(argument == readMe || argument == site,
                  "the opener was given \"" + argument + "\", neither \"" + readMe + "\" nor \"" + site + "\"");
        const auto count = [&](const std::string& argument) {
            return std::size_t(std::count(got.begin(), got.end(), argument));
        };
        Check(count(readMe) == readMes && count(site) == sites,
              after + " left the opener started " + std::to_string(count(readMe)) + " times for the read-me and " +
                  std::to_string(count(site)) + " for the web address in all, not " + std::to_string(readMes) +
                  " and " + std::to_string(sites));
    };

    const std::string before = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    if (!UnderWine)
        setenv("PATH", (bin + ":" + before).c_str(), 1);
    // Under Wine the shell's trace names the owner window of each launch; it goes to a file.
    const std::string trace = runs + "/../shell-trace";
    const std::string wineDebug = std::getenv("WINEDEBUG") ? std::getenv("WINEDEBUG") : "";
    const int savedError = dup(2);
    if (UnderWine) {
        setenv("WINEDEBUG", "-all,trace+exec", 1);
        const int file = open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Check(file >= 0 && dup2(file, 2) == 2, "cannot send the shell's trace to " + trace);
        close(file);
    }
    Program program(path, folder, {});
    dup2(savedError, 2);
    close(savedError);
    setenv("WINEDEBUG", wineDebug.c_str(), 1);
    setenv("PATH", before.c_str(), 1);
    Game game(x, program, picture);
    const Window main = game.WaitForMain();
    game.WaitForBoard();

    game.Menu(XK_r, XK_h);
    expectLaunches(1, 0, "View ReadMe.txt");
    Step("View ReadMe.txt started the opener once, with " + readMe);

    // The label lies at (16, 192) of the client area, the board at (184, 41).
    const auto onLabel = [&](int x, int y) { game.Press(16 - 184 + x, 192 - 41 + y); };
    // Two presses at one place, as far apart in time as a quick player's: well within the
    // double-click time. Qt 6.11 (unlike 6.8) takes a second press with the same timestamp for
    // a new press, not a double click; no hand makes one, so the test leaves a pause between.
    const auto playersPause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(80)); };
    onLabel(20, 6);
    playersPause();
    onLabel(20, 6);
    expectLaunches(1, 1, "a double click on the web address");
    Step("a double click started the opener once, with " + site);
    // Two presses as quick, but further apart than a double click's distance: two clicks.
    onLabel(20, 6);
    playersPause();
    onLabel(110, 6);
    expectLaunches(1, 3, "two presses on either end of the web address");
    Step("two presses apart started it twice more");
    if (UnderWine) {
        // Each of the four launches was owned by the main window.
        const auto main = SystemWindowOf(MainTitle);
        Check(main.has_value(), "Windows knows no main window");
        const std::string traced = ReadFile(trace);
        std::vector<unsigned long long> owners;
        for (std::size_t at = traced.find("hwnd="); at != std::string::npos; at = traced.find("hwnd=", at + 5))
            owners.push_back(std::strtoull(traced.c_str() + at + 5, nullptr, 16));
        Check(owners.size() == 4 &&
                  std::all_of(owners.begin(), owners.end(), [&](auto owner) { return owner == main->handle; }),
              "the shell was not given the main window as the owner of each of the 4 launches (" +
                  std::to_string(owners.size()) + " traced)");
        std::filesystem::remove(trace);
        Step("the shell was given the main window as the owner of each launch");
    }

    x.Close(main);
    const int status = program.WaitForExit("closing the main window");
    Check(status == 0, "closing the main window ended the program with status " + std::to_string(status) + ", not 0");
}

// A missing overlay: the error box comes first and alone, Enter closes it, and then the main
// window opens on a game that plays.
void ErrorBoxFirst(XScreen& x, const std::string& path, const std::string& folder, const Bitmap& picture)
{
    std::printf("A missing overlay: the error box, then the game\n");
    const std::filesystem::path broken = std::filesystem::path(folder).concat("-no-overlay-3");
    std::filesystem::remove_all(broken);
    std::filesystem::copy(folder, broken, std::filesystem::copy_options::recursive);
    std::filesystem::remove(broken / "Images" / "Numbers" / "3.bmp");
    struct Removed {
        std::filesystem::path path;
        ~Removed()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removed{broken};

    Program program(path, broken.string(), {});
    Game game(x, program, picture);
    // The box has the main window's title; it is told apart as a dialog. Under Wine both say they
    // are normal windows, and the box is told apart by its size: the main window's client area
    // is 520 wide.
    const auto isBox = [&](Window window) {
        if (!UnderWine)
            return x.Dialog(window);
        const auto place = x.Place(window);
        return place && place->width != 520;
    };
    Window box = 0;
    Check(WaitUntil(20,
                    [&] {
                        program.CheckRunning();
                        for (Window window : x.Viewable())
                            if (x.Title(window) == MainTitle) {
                                Check(isBox(window), "the main window appeared before the error box");
                                box = window;
                            }
                        return box != 0;
                    }),
          "no error box appeared for the missing overlay");
    Step("the error box, alone, after " + std::to_string(SecondsSince(program.Started())) + " s");
    x.Focus(box);
    x.Type(XK_Return);
    Window main = 0;
    Check(WaitUntil(10,
                    [&] {
                        program.CheckRunning();
                        main = 0;
                        for (Window window : x.Viewable())
                            if (x.Title(window) == MainTitle && !isBox(window))
                                main = window;
                        return main != 0;
                    }),
          "the main window did not appear after the error box was closed");
    Check(!isBox(game.WaitForMain()), "the error box stayed up beside the main window");
    Arrangement board = game.WaitForBoard();
    // Only the overlays before the missing one were loaded.
    game.LoadOverlays(broken.string(), 2);
    game.NoteUntickedBox();
    game.ToggleNumbersBothWays(board, "the start-up's error box closed");
    const int tile = board[5] != EmptyPiece ? 5 : 7;
    board = Slide(board, tile);
    game.Click(tile);
    game.Expect(board, "a slide in the game after the error box");
    Step("the game plays without the overlay");
    // The main window as it is now: the one first seen may have been a window that the closing
    // box left behind for a moment.
    x.Close(game.WaitForMain());
    const int status = program.WaitForExit("closing the main window");
    Check(status == 0, "closing the main window ended the program with status " + std::to_string(status) + ", not 0");
}

}   // namespace

// A 642 x 480 picture whose every pixel differs from its four neighbours (a one-pixel
// checkerboard) and tells its own place: only a board sampled at each device pixel shows it.
Bitmap DetailPicture()
{
    Bitmap picture;
    picture.SetSize(642, 480);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            picture.Row(y)[x] = 0xFF000000u | Colour((((x + y) % 2) * 128 + (x / 256) * 16 + y / 256) << 16) |
                                Colour((x % 256) << 8) | Colour(y % 256);
    return picture;
}

// At device pixel ratio 2, as a desktop sets it with QT_SCALE_FACTOR, the board holds 642 x 480
// device pixels and shows the 642 x 480 picture pixel for pixel; presses are still in cells.
void BoardAtRatioTwo(XScreen& x, const std::string& path, const std::string& shipped)
{
    std::printf("At device pixel ratio 2: a 642 x 480 picture pixel for pixel, a slide, closed\n");
    const std::string folder = shipped + "/ratio-2";
    Check(mkdir(folder.c_str(), 0700) == 0 && mkdir((folder + "/Images").c_str(), 0700) == 0 &&
              mkdir((folder + "/Images/Numbers").c_str(), 0700) == 0,
          "cannot make the folder for the run at ratio 2");
    for (int digit = 1; digit <= 9; ++digit) {
        const std::string overlay = "/Images/Numbers/" + std::to_string(digit) + ".bmp";
        Check(WriteFile(folder + overlay, ReadFile(shipped + overlay)), "cannot write " + folder + overlay);
    }
    const Bitmap picture = DetailPicture();
    Check(WriteFile(folder + "/Images/Detail.bmp", Bmp24(picture)), "cannot write the detail picture");

    // Under Wine the ratio is Windows' own, from the Wine prefix's 192 dpi.
    if (!UnderWine)
        setenv("QT_SCALE_FACTOR", "2", 1);
    Program program(path, folder, {});
    unsetenv("QT_SCALE_FACTOR");
    Game game(x, program, picture, 2);
    const Window main = game.WaitForMain();
    Arrangement board = game.WaitForBoard();
    game.Expect(board, "the first board at ratio 2");
    Step("first board " + Describe(board) + ", every device pixel its own picture pixel");
    // The layout at twice the size: the client area 2 x 520 wide, the board 2 x 184 from its left
    // edge and 2 x 55 above its bottom edge, the menu bar above.
    const auto place = x.Place(main);
    Check(place.has_value(), "the main window is gone");
    const std::string layout = "main window " + std::to_string(place->width) + " x " + std::to_string(place->height) +
                               ", the board at " + std::to_string(game.BoardX()) + ", " + std::to_string(game.BoardY());
    Check(place->width == 2 * 520 && game.BoardX() == 2 * 184 && place->height - game.BoardY() - 2 * 240 == 2 * 55 &&
              game.BoardY() > 2 * 41,
          "the layout does not hold at ratio 2: " + layout +
              ", not 1040 wide, the board at 368 and 110 above the bottom");
    Step(layout + ": the layout at twice the size");
    board = Slide(board, 5);
    game.Click(5);
    game.Expect(board, "a slide at ratio 2");
    Step("a click slid the tile: " + Describe(board));

    x.Close(main);
    const int status = program.WaitForExit("closing the main window");
    Check(status == 0, "closing the main window ended the program with status " + std::to_string(status) + ", not 0");
    Step("closed: status 0");
}

// Under Wine, Load Picture shows Windows' own open dialog, owned by the main window, with the
// preview pane beside its list: it starts in Images with the first of four file types chosen,
// every time; the pane shows the selected file as the board will; the game clock counts while it
// is up and the main window takes no press; Cancel leaves the game as it was; while a large photo
// previews the dialog answers, and the newer selection's picture is shown, never the older's; a
// picture named in it is played. Images holds only PICTURE.
void SystemPictureDialog(XScreen& x, const std::string& path, const std::string& folder, const Bitmap& picture,
                         const std::string& pictureName)
{
    std::printf("The picture dialog, Windows' own\n");
    const std::string other = folder + "-other";
    std::filesystem::remove_all(other);
    std::filesystem::create_directory(other);
    struct Removed {
        std::string path;
        ~Removed()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removed{other};
    const Bitmap detail = DetailPicture();
    Check(WriteFile(other + "/Detail.bmp", Bmp24(detail)), "cannot write the picture to name in the dialog");
    // A 50-megapixel progressive photo with colour at every pixel: seconds of work at the board's
    // size.
    JpegOptions progressive;
    progressive.progressive = true;
    progressive.hSampling = progressive.vSampling = 1;
    Check(WriteFile(other + "/Large.jpg", EncodeJpeg(BusyPicture(8160, 6120), progressive)),
          "cannot write the large photo");

    Program program(path, folder, {});
    Game game(x, program, picture);
    const Window main = game.WaitForMain();
    const Arrangement board = game.WaitForBoard();
    const auto mainWindow = SystemWindowOf(MainTitle);
    Check(mainWindow.has_value(), "Windows knows no main window");

    constexpr char Title[] = "Open";
    constexpr char FileName[] = "1148", OpenButton[] = "1", CancelButton[] = "2", FileTypes[] = "1136", Pane[] = "1100";
    const auto items = [&] {
        std::vector<std::string> names;
        for (const std::string& line : AskWindows({"items", Title}))
            if (line.rfind("item ", 0) == 0)
                names.push_back(line.substr(5));
        std::sort(names.begin(), names.end());
        return names;
    };
    std::vector<std::string> images = {"Numbers", pictureName};
    std::sort(images.begin(), images.end());
    const auto open = [&](const std::string& use) {
        game.Menu(XK_l);
        std::optional<SystemWindow> dialog;
        Check(WaitUntil(10,
                        [&] {
                            program.CheckRunning();
                            return (dialog = SystemWindowOf(Title)).has_value();
                        }),
              "Load Picture did not show the dialog, " + use);
        Check(dialog->windowClass == "#32770",
              "the picture dialog is of class " + dialog->windowClass + ", not the system's #32770");
        Check(dialog->owner == mainWindow->handle, "the picture dialog is not owned by the main window");
        Check(WaitUntil(5, [&] { return items() == images; }), "the dialog does not start in Images, " + use);
        // The list of types may be filled a moment after the folder's files are listed.
        std::vector<std::string> types;
        Check(WaitUntil(5,
                        [&] {
                            types = AskWindows({"combo", Title, FileTypes});
                            return !types.empty() && types[0] == "combo 4 0";
                        }),
              "the dialog does not offer four file types with the first chosen, " + use + ": " +
                  (types.empty() ? std::string("no list") : types[0]));
    };

    open("the first time");
    Step("Load Picture: Windows' dialog (#32770), owned by the main window, in Images, four file types, the first "
         "chosen");
    // Out of the board's way, to press the board while the dialog is up.
    Check(AskWindows({"move", Title, "0", "0"}) == std::vector<std::string>{"moved"}, "cannot move the dialog");
    Check(AskWindows({"select", Title, pictureName}) == std::vector<std::string>{"selected"},
          "cannot select " + pictureName);
    Display* const display = XOpenDisplay(nullptr);
    Check(display != nullptr, "cannot open the X display");
    const Window root = DefaultRootWindow(display);
    XCloseDisplay(display);
    Bitmap shown;
    if (!WaitUntil(10, [&] {
            const std::vector<std::string> place = AskWindows({"place", Title, Pane});
            Geometry pane;
            if (place.empty() ||
                std::sscanf(place[0].c_str(), "place %d %d %d %d", &pane.x, &pane.y, &pane.width, &pane.height) != 4)
                return false;
            shown = x.Grab(root, pane.x, pane.y, pane.width, pane.height);
            return shown.Pixels == picture.Pixels;
        }))
        throw Failure("the preview pane does not show the selected picture as the board does (" +
                      WritePpm("e2e-preview.ppm", shown) + ")");
    Step("the preview pane shows " + pictureName + " as the board does, pixel for pixel");

    // The clock's text, lblGameTimer at (18, 52) of the client area, the board at (184, 41).
    const auto clock = [&] { return x.Grab(main, game.BoardX() - 184 + 18, game.BoardY() - 41 + 52, 119, 13); };
    const Bitmap before = clock();
    Check(WaitUntil(4, [&] { return clock().Pixels != before.Pixels; }),
          "the game clock stood still while the dialog was up");
    const int tile = board[5] != EmptyPiece ? 5 : 7;
    game.Click(tile);
    Step("the clock counts while the dialog is up");

    // A folder named in it is shown; then Cancel.
    Check(AskWindows({"settext", Title, FileName, WindowsPath(folder)}) == std::vector<std::string>{"set"},
          "cannot type into the dialog");
    Check(AskWindows({"command", Title, OpenButton}) == std::vector<std::string>{"sent"}, "cannot press Open");
    Check(WaitUntil(5,
                    [&] {
                        const std::vector<std::string> names = items();
                        return std::find(names.begin(), names.end(), "Images") != names.end();
                    }),
          "the dialog did not go to the game's folder named in it");
    Check(AskWindows({"command", Title, CancelButton}) == std::vector<std::string>{"sent"}, "cannot press Cancel");
    Check(WaitUntil(5, [&] { return !SystemWindowOf(Title); }), "Cancel did not close the dialog");
    game.Expect(board, "after Cancel, the press on the board while the dialog was up");
    Step("Cancel: the game as it was; the press while the dialog was up did nothing");

    // Again in Images, though it was left in another folder; a picture named in it is played.
    open("the second time, after it was left in another folder");
    Step("Load Picture again: in Images again");

    // The large photo selected, the dialog answers at once, with the pane empty while the photo's
    // picture is made; then the detail picture selected is shown, and the large photo's never, its
    // work stopped.
    Check(AskWindows({"settext", Title, FileName, WindowsPath(other)}) == std::vector<std::string>{"set"},
          "cannot type into the dialog");
    Check(AskWindows({"command", Title, OpenButton}) == std::vector<std::string>{"sent"}, "cannot press Open");
    const std::vector<std::string> others = {"Detail.bmp", "Large.jpg"};
    Check(WaitUntil(5, [&] { return items() == others; }), "the dialog did not go to the folder named in it");
    // Its place asked for first, so that nothing stands between the selection and the grab.
    const std::vector<std::string> place = AskWindows({"place", Title, Pane});
    Geometry pane;
    Check(!place.empty() &&
              std::sscanf(place[0].c_str(), "place %d %d %d %d", &pane.x, &pane.y, &pane.width, &pane.height) == 4,
          "the dialog has no preview pane");
    const auto paneShown = [&] { return x.Grab(root, pane.x, pane.y, pane.width, pane.height); };
    const auto empty = [](const Bitmap& shown) {
        return std::all_of(shown.Pixels.begin(), shown.Pixels.end(),
                           [&](Colour c) { return c == shown.Pixels.front(); });
    };
    Check(WaitUntil(5, [&] { return empty(paneShown()); }), "the pane is not emptied in another folder");
    Check(AskWindows({"select", Title, "Large.jpg"}) == std::vector<std::string>{"selected"},
          "cannot select the large photo");
    if (!empty(shown = paneShown()))
        throw Failure("the large photo's picture was made before the dialog answered (" +
                      WritePpm("e2e-preview-large.ppm", shown) + ")");
    Step("the large photo selected: the dialog answers while its picture is made");
    Check(AskWindows({"select", Title, "Detail.bmp"}) == std::vector<std::string>{"selected"},
          "cannot select the detail picture");
    const Bitmap detailShown = LoadBoardPicture(other + "/Detail.bmp");
    if (!WaitUntil(10, [&] { return (shown = paneShown()).Pixels == detailShown.Pixels; }))
        throw Failure("the pane does not show the newer selection as the board does (" +
                      WritePpm("e2e-preview.ppm", shown) + ")");
    // Long enough for the large photo's work to have ended, had it gone on.
    const auto since = Clock::now();
    while (SecondsSince(since) < 6) {
        if ((shown = paneShown()).Pixels != detailShown.Pixels)
            throw Failure("the pane showed another picture after the newer selection's (" +
                          WritePpm("e2e-preview.ppm", shown) + ")");
    }
    Step("a newer selection: its picture shown, pixel for pixel, and the large photo's never");
    // Closed while the large photo previews, by a picture named in it.
    Check(AskWindows({"select", Title, "Large.jpg"}) == std::vector<std::string>{"selected"},
          "cannot select the large photo");
    Check(AskWindows({"settext", Title, FileName, WindowsPath(other) + "\\Detail.bmp"}) ==
              std::vector<std::string>{"set"},
          "cannot type into the dialog");
    Check(AskWindows({"command", Title, OpenButton}) == std::vector<std::string>{"sent"}, "cannot press Open");
    Check(WaitUntil(5, [&] { return !SystemWindowOf(Title); }), "Open did not close the dialog");
    Game played(x, program, LoadBoardPicture(other + "/Detail.bmp"));
    played.WaitForMain();
    const Arrangement next = played.WaitForBoard();
    played.Expect(next, "the picture named in the dialog");
    Step("the picture named in the dialog is played: " + Describe(next));

    x.Close(main);
    const int status = program.WaitForExit("closing the main window");
    Check(status == 0, "closing the main window ended the program with status " + std::to_string(status) + ", not 0");
}

// The first board, pixel for pixel, a slide, and the window closed: for each picture a short run.
void FirstBoard(XScreen& x, const std::string& path, const std::string& folder, const Bitmap& picture)
{
    std::printf("The first board pixel for pixel, a slide, closed\n");
    Program program(path, folder, {});
    Game game(x, program, picture);
    const Window main = game.WaitForMain();
    Arrangement board = game.WaitForBoard();
    game.Expect(board, "the first board");
    Step("first board " + Describe(board) + " after " + std::to_string(SecondsSince(program.Started())) + " s");
    const int tile = board[5] != EmptyPiece ? 5 : 7;
    board = Slide(board, tile);
    game.Click(tile);
    game.Expect(board, "a slide of the first board");
    Step("a click slid the tile: " + Describe(board));
    x.Close(main);
    const int status = program.WaitForExit("closing the main window");
    Check(status == 0, "closing the main window ended the program with status " + std::to_string(status) + ", not 0");
}

int main(int argc, char* argv[])
{
    KeepFailureScreen = SaveScreen;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    UnderWine = !arguments.empty() && arguments[0] == "--wine";
    if (UnderWine)
        arguments.erase(arguments.begin());
    const std::string mode = !arguments.empty() && arguments[0].rfind("--", 0) == 0 ? arguments[0] : std::string();
    if (!mode.empty())
        arguments.erase(arguments.begin());
    const std::size_t count = arguments.size();
    if (!((mode == "--ratio-2" && count == 2) || (mode == "--board" && count == 3) ||
          (mode.empty() && (UnderWine ? count == 6 : count == 3 || count == 4)))) {
        std::fprintf(stderr,
                     "usage: %s PROGRAM FOLDER PICTURE [WINDOW-MANAGER]\n"
                     "  starts PROGRAM in FOLDER, whose Images/ holds only PICTURE (relative to FOLDER);\n"
                     "  with WINDOW-MANAGER, first waits until the window manager of that name runs\n"
                     "       %s --ratio-2 PROGRAM FOLDER\n"
                     "  starts PROGRAM at device pixel ratio 2 beside FOLDER's overlays\n"
                     "       %s --board PROGRAM FOLDER PICTURE\n"
                     "  only the first board, pixel for pixel, and a slide\n"
                     "       %s --wine [--ratio-2 | --board] PROGRAM FOLDER [PICTURE [RUNS GEOMETRY QUERY]]\n"
                     "  the same with PROGRAM the Windows build, started by wine with Wine's settings from the\n"
                     "  environment and no window manager; the whole game takes RUNS, the folder where the\n"
                     "  program the Wine prefix opens .txt and .url files with leaves a record per launch,\n"
                     "  GEOMETRY, the Windows program that tells where Windows has a window, and QUERY, the\n"
                     "  one that tells what Windows knows of a window and acts on its controls.\n"
                     "  At ratio 2 the device pixel ratio comes from the prefix's dpi (192).\n",
                     argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    const std::string program = arguments[0], folder = arguments[1];
    const auto start = Clock::now();
    try {
        XScreen x;
        if (mode == "--ratio-2") {
            BoardAtRatioTwo(x, program, folder);
        } else if (mode == "--board") {
            FirstBoard(x, program, folder, LoadBoardPicture(folder + "/" + arguments[2]));
        } else {
            const Bitmap picture = LoadBoardPicture(folder + "/" + arguments[2]);
            if (UnderWine) {
                WindowsGeometryTool = arguments[4];
                WindowsQueryTool = arguments[5];
            }
            std::string manager = x.WindowManager();
            if (!UnderWine && count == 4) {
                const auto lower = [](std::string text) {
                    std::transform(text.begin(), text.end(), text.begin(),
                                   [](unsigned char c) { return char(std::tolower(c)); });
                    return text;
                };
                Check(WaitUntil(20, [&] { return lower(manager = x.WindowManager()) == lower(arguments[3]); }),
                      "the window manager " + arguments[3] + " did not start");
            }
            std::printf("window manager: %s\n", manager.empty() ? "none" : manager.c_str());
            PlayAGame(x, program, folder, picture);
            SplashThenClose(x, program, folder, picture);
            WindowsInPlace(x, program, folder, picture);
            ShellOpensOnce(x, program, folder, picture, UnderWine ? arguments[3] : std::string());
            ErrorBoxFirst(x, program, folder, picture);
            if (UnderWine)
                SystemPictureDialog(x, program, folder, picture,
                                    std::filesystem::path(arguments[2]).filename().string());
        }
    } catch (const std::exception& error) {
        std::printf("FAIL: %s\n", error.what());
        return 1;
    }
    std::printf("passed in %.1f s\n", SecondsSince(start));
    return 0;
}
