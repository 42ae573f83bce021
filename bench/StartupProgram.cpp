// bench/StartupProgram.cpp: the program's start-up probe, started by StartupBench in a copy of the
// shipped files.
//
// main is the program's own entry (app/main.cpp) with one addition between the application
// object and WinMain: the application-wide watch for the first drawing of the board image
// imgGameGrid (see StartupProbe.h). Everything else is the program's: WinMain sets up the style,
// palette, fonts and icon, creates the three windows (the main window's creation runs
// InitializeGame, which loads the overlays and starts the first game with a random picture from
// Images/) and runs the message loop, which shows the main window.
//
// Once the first board is on the screen, and outside the timed part, the probe checks that the
// first game's picture came from Images/ and then, with STARTUP_BENCH_NEW_GAMES=n, starts New
// Games in the real window: one untimed round over every picture in Images/, then n timed rounds,
// each a New Game with each picture by name and one as the menu starts it, with a random picture.
// Per picture it reports the median, minimum and maximum of StartNewGame alone and of New Game
// until the new board is on the screen (StartNewGame, a synchronous repaint of the board image,
// which paints and flushes everything the new game changed, and an X round trip).
#include "bench/StartupProbe.h"

#include "Main/Main.h"
#include "app/Controls.h"
#include "app/Forms.h"
#include "app/WinMain.h"
#include "engine/Board.h"
#include "engine/Setup.h"
#include "pictures/Pictures.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

namespace {

struct Timings {
    std::vector<std::int64_t> call;
    std::vector<std::int64_t> drawn;
};

std::string Summary(std::vector<std::int64_t> samples)
{
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    const std::int64_t median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return std::to_string(median) + " " + std::to_string(samples.front()) + " " + std::to_string(samples.back());
}

// One New Game; path "" is the menu's, a random picture. Adds both times to timings.
void TimedNewGame(const std::string& path, Timings* timings)
{
    const std::int64_t start = startup::MonotonicNs();
    StartNewGame(path);
    const std::int64_t called = startup::MonotonicNs();
    frmMain->imgGameGrid->repaint();
    startup::XRoundTrip();
    const std::int64_t drawn = startup::MonotonicNs();
    if (!path.empty() && GameState.CurrentPicturePath != path)
        startup::Fail("New Game did not take " + path);
    if (GameState.CurrentPicturePath.rfind("Images/", 0) != 0)
        startup::Fail("a New Game ended without a picture from Images/");
    if (timings) {
        timings->call.push_back(called - start);
        timings->drawn.push_back(drawn - start);
    }
}

void AfterFirstBoard()
{
    const std::string& first = GameState.CurrentPicturePath;
    if (first.rfind("Images/", 0) != 0 || !std::filesystem::is_regular_file(first))
        startup::Fail("the first game has no picture from Images/ (\"" + first + "\")");
    startup::Report("first_picture", first);
    startup::Report("board_scale", std::to_string(GameState.BoardScale));

    const long rounds = startup::EnvironmentCount(startup::NewGameRepeatsVariable, 0);
    if (rounds == 0)
        return;
    std::vector<std::string> names = PictureCandidates();
    std::sort(names.begin(), names.end());
    if (names.empty())
        startup::Fail("no pictures in Images/");
    names.push_back(std::string());   // the menu's New Game, last in each round

    std::map<std::string, Timings> timings;
    for (long round = -1; round < rounds; ++round) {
        for (const std::string& name : names) {
            const std::string path = name.empty() ? std::string() : "Images/" + name;
            TimedNewGame(path, round < 0 ? nullptr : &timings[name]);
        }
        // What else the new games posted (the game clock, the score labels) is handled between rounds.
        QCoreApplication::processEvents();
    }
    for (const std::string& name : names) {
        const Timings& t = timings[name];
        const std::string label = name.empty() ? std::string("(random)") : name;
        startup::Report("new_game", label + "\t" + Summary(t.call) + "\t" + Summary(t.drawn));
    }
}

}   // namespace

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    startup::FirstDrawWatch watch(QStringLiteral("imgGameGrid"), [](QWidget*) { AfterFirstBoard(); });
    application.installEventFilter(&watch);
    return WinMain();
}
