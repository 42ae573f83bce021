// bench/StartupBench.cpp: the start-up benchmark. Run it under an X server, normally through
// bench/StartupBench.sh, which starts one with xvfb-run.
//
//     StartupBench [runs] [new-game-rounds] [--assets folder]
//
// It copies the shipped files (assets/, or the given folder) into a temporary folder and starts
// two probes there, one after the other, after warm-up runs of each: StartupProgram, the
// program's real start-up, and StartupFloor, a QMainWindow with one label. Each is timed from
// just before its fork to its first drawing on the screen, the board image for the program and
// the label for the floor (the method is described in StartupProbe.h); the two alternate which
// goes first. Peak resident memory is the child's ru_maxrss from wait4: for the program it covers
// the start-up and then New Games with each shipped picture, which the probe starts after it has
// reported its time. Last, two more program runs time New Games with each shipped picture in
// the real window, `new-game-rounds` rounds after an untimed one: at display scale 1, and at 2
// (QT_SCALE_FACTOR=2), where the board is composed at 642 x 480 device pixels.
//
// It prints the machine, the figures as Markdown tables and whether the targets are met: start-up
// at most 1.3 times the floor's median, peak resident memory under 40 MiB, and a New Game with
// each shipped picture, until drawn, under 3 ms at scale 1 and under 6 ms at scale 2 (medians).
// Exit status 0 when the runs worked, whether or not the targets are met; 1 when a run failed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int WarmUpRuns = 2;
constexpr int DefaultRuns = 15;
constexpr int DefaultNewGameRounds = 25;
constexpr double RatioTarget = 1.3;
constexpr double MemoryTargetMiB = 40.0;
constexpr double NewGameTargetMs[] = {0, 3.0, 6.0};   // by display scale
constexpr int ProbeDeadlineSeconds = 60;

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "StartupBench: %s\n", why.c_str());
    std::exit(1);
}

std::int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct NewGameFigures {
    double callMedianMs = 0, callMinMs = 0, callMaxMs = 0;
    double drawnMedianMs = 0, drawnMinMs = 0, drawnMaxMs = 0;
};

struct ProbeRun {
    double drawnMs = 0;
    double cpuMs = 0;           // the probe's own processor time up to the first drawing
    double hwmAtDrawnMiB = 0;   // VmHWM when the first drawing was on the screen
    double maxRssMiB = 0;       // the child's ru_maxrss over its whole life
    std::string firstPicture;
    std::string qtVersion;
    int boardScale = 0;
    std::vector<std::pair<std::string, NewGameFigures>> newGames;
};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

double NsToMs(const std::string& ns) { return std::stod(ns) / 1e6; }

// Starts probe in folder, at the given display scale, and collects its report. The clock is
// read just before the fork.
ProbeRun RunProbe(const fs::path& probe, const fs::path& folder, int newGameRounds, int scale = 1)
{
    // The environment is built before the clock is read; only the reading is filled in after.
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        const std::string entry = *v;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("STARTUP_BENCH_", 0) == 0 ||
            entry.rfind("QT_SCALE_FACTOR=", 0) == 0)
            continue;
        variables.push_back(entry);
    }
    variables.push_back("QT_QPA_PLATFORM=xcb");
    if (scale != 1)
        variables.push_back("QT_SCALE_FACTOR=" + std::to_string(scale));
    variables.push_back("STARTUP_BENCH_NEW_GAMES=" + std::to_string(newGameRounds));
    variables.push_back("STARTUP_BENCH_FORK_NS=" + std::string(24, ' '));
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    char* forkClock = environment[environment.size() - 2] + std::strlen("STARTUP_BENCH_FORK_NS=");
    const std::string probePath = probe.string();
    const std::string folderPath = folder.string();
    char* const arguments[] = {const_cast<char*>(probePath.c_str()), nullptr};

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        Fail("pipe failed");
    const std::int64_t forkNs = MonotonicNs();
    const pid_t child = fork();
    if (child < 0)
        Fail("fork failed");
    if (child == 0) {
        std::snprintf(forkClock, 24, "%lld", static_cast<long long>(forkNs));
        if (chdir(folderPath.c_str()) != 0)
            _exit(126);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        execve(probePath.c_str(), arguments, environment.data());
        _exit(127);
    }
    close(output[1]);

    std::string text;
    const std::int64_t deadline = MonotonicNs() + std::int64_t(ProbeDeadlineSeconds) * 1'000'000'000;
    bool timedOut = false;
    for (;;) {
        const std::int64_t left = deadline - MonotonicNs();
        if (left <= 0) {
            timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        pollfd fd{output[0], POLLIN, 0};
        const int ready = poll(&fd, 1, int(left / 1'000'000) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, std::size_t(got));
    }
    close(output[0]);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {}

    const std::string what = probe.filename().string();
    if (timedOut)
        Fail(what + " did not finish within " + std::to_string(ProbeDeadlineSeconds) + " s; its output:\n" + text);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(what + " failed (status " + std::to_string(status) + "); its output:\n" + text);

    ProbeRun run;
    bool drawn = false;
    for (const std::string& line : Split(text, '\n')) {
        if (line.rfind("probe: ", 0) != 0)
            continue;
        const std::string fact = line.substr(7);
        const std::size_t equals = fact.find('=');
        const std::string key = fact.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : fact.substr(equals + 1);
        if (key == "drawn_ns") {
            run.drawnMs = NsToMs(value);
            drawn = true;
        } else if (key == "cpu_ns") {
            run.cpuMs = NsToMs(value);
        } else if (key == "hwm_at_drawn_kib") {
            run.hwmAtDrawnMiB = std::stod(value) / 1024;
        } else if (key == "first_picture") {
            run.firstPicture = value;
        } else if (key == "qt") {
            run.qtVersion = value;
        } else if (key == "board_scale") {
            run.boardScale = std::stoi(value);
        } else if (key == "new_game") {
            // name \t median min max (StartNewGame) \t median min max (until drawn), in ns
            const std::vector<std::string> fields = Split(value, '\t');
            if (fields.size() != 3)
                Fail("malformed report line: " + line);
            const std::vector<std::string> call = Split(fields[1], ' ');
            const std::vector<std::string> shown = Split(fields[2], ' ');
            if (call.size() != 3 || shown.size() != 3)
                Fail("malformed report line: " + line);
            NewGameFigures figures{NsToMs(call[0]),  NsToMs(call[1]),  NsToMs(call[2]),
                                   NsToMs(shown[0]), NsToMs(shown[1]), NsToMs(shown[2])};
            run.newGames.emplace_back(fields[0], figures);
        }
    }
    if (!drawn)
        Fail(what + " reported no drawing; its output:\n" + text);
    if (probe.filename() == "StartupProgram" && run.boardScale != scale)
        Fail("the board was composed at scale " + std::to_string(run.boardScale) + ", not " + std::to_string(scale));
    run.maxRssMiB = double(usage.ru_maxrss) / 1024;   // ru_maxrss is in KiB on Linux
    return run;
}

void WaitForNextSecond()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec turn{now.tv_sec + 1, 0};
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &turn, nullptr) == EINTR) {}
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Max(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

double Min(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

std::string Fixed(double value, int decimals = 1)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string FirstLineWith(const char* file, const char* prefix)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return line;
    return std::string();
}

std::string CpuModel()
{
    const std::string line = FirstLineWith("/proc/cpuinfo", "model name");
    const std::size_t colon = line.find(':');
    return colon == std::string::npos ? std::string("unknown") : line.substr(colon + 2);
}

// The temporary copy of the shipped files, removed when the benchmark ends.
class Folder {
public:
    explicit Folder(const fs::path& assets)
    {
        std::string pattern = (fs::temp_directory_path() / "pictaria-startup-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            Fail("cannot make a temporary folder");
        path_ = pattern;
        std::error_code error;
        fs::copy(assets, path_, fs::copy_options::recursive, error);
        if (error)
            Fail("cannot copy " + assets.string() + ": " + error.message());
    }
    ~Folder()
    {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

int PositiveArgument(const char* text, const char* what)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > 10000)
        Fail(std::string(what) + " must be a whole number from 1 to 10000");
    return int(value);
}

}   // namespace

int main(int argc, char* argv[])
{
    int runs = DefaultRuns;
    int newGameRounds = DefaultNewGameRounds;
#ifdef STARTUP_ASSETS_DIR
    fs::path assets = STARTUP_ASSETS_DIR;
#else
    fs::path assets;
#endif
    std::vector<const char*> counts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc)
            assets = argv[++i];
        else if (argv[i][0] != '-' && counts.size() < 2)
            counts.push_back(argv[i]);
        else
            Fail("usage: StartupBench [runs] [new-game-rounds] [--assets folder]");
    }
    if (counts.size() > 0)
        runs = PositiveArgument(counts[0], "runs");
    if (counts.size() > 1)
        newGameRounds = PositiveArgument(counts[1], "new-game-rounds");
    if (!std::getenv("DISPLAY"))
        Fail("no X display: run it through bench/StartupBench.sh, which starts Xvfb");
    if (assets.empty() || !fs::is_directory(assets / "Images"))
        Fail("no shipped files with an Images folder at \"" + assets.string() + "\"; give --assets");

    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path program = here / "StartupProgram";
    const fs::path floorProbe = here / "StartupFloor";
    for (const fs::path& probe : {program, floorProbe})
        if (access(probe.c_str(), X_OK) != 0)
            Fail(probe.string() + " is missing; build the StartupBench target");

    const Folder folder(assets);
    // Each program run also starts New Games with each shipped picture (an untimed round and
    // one timed round) after its time is taken, so that its peak memory covers all of them.
    const int rssRounds = 1;

    std::printf("Start-up benchmark: %d runs of each after %d warm-up runs, DISPLAY %s\n", runs, WarmUpRuns,
                std::getenv("DISPLAY"));
    std::printf("Machine: %ld cores (%s); load average before: %s\n", sysconf(_SC_NPROCESSORS_ONLN), CpuModel().c_str(),
                FirstLineWith("/proc/loadavg", "").c_str());
    std::fflush(stdout);

    // Every run starts at the turn of a second of the clock. The program seeds its random
    // generator from the clock in whole seconds, and the seed picks the first game's picture, so
    // the first pictures vary as they do between real starts; and both probes start after the
    // same kind of pause, in which the previous probe's exit has been dealt with.
    auto runProgram = [&](int rounds, int scale = 1) {
        WaitForNextSecond();
        return RunProbe(program, folder.Path(), rounds, scale);
    };
    auto runFloor = [&] {
        WaitForNextSecond();
        return RunProbe(floorProbe, folder.Path(), 0);
    };

    std::vector<ProbeRun> programRuns;
    std::vector<ProbeRun> floorRuns;
    for (int i = 0; i < WarmUpRuns + runs; ++i) {
        const bool programFirst = i % 2 == 0;
        ProbeRun a = programFirst ? runProgram(rssRounds) : runFloor();
        ProbeRun b = programFirst ? runFloor() : runProgram(rssRounds);
        if (i < WarmUpRuns)
            continue;
        programRuns.push_back(programFirst ? a : b);
        floorRuns.push_back(programFirst ? b : a);
    }
    const ProbeRun newGames[] = {runProgram(newGameRounds, 1), runProgram(newGameRounds, 2)};

    auto column = [](const std::vector<ProbeRun>& list, double ProbeRun::*field) {
        std::vector<double> values;
        for (const ProbeRun& run : list)
            values.push_back(run.*field);
        return values;
    };
    const std::vector<double> programMs = column(programRuns, &ProbeRun::drawnMs);
    const std::vector<double> floorMs = column(floorRuns, &ProbeRun::drawnMs);
    const std::vector<double> programCpu = column(programRuns, &ProbeRun::cpuMs);
    const std::vector<double> floorCpu = column(floorRuns, &ProbeRun::cpuMs);
    const std::vector<double> programRss = column(programRuns, &ProbeRun::maxRssMiB);
    const std::vector<double> floorRss = column(floorRuns, &ProbeRun::maxRssMiB);
    const std::vector<double> programHwm = column(programRuns, &ProbeRun::hwmAtDrawnMiB);
    const std::vector<double> floorHwm = column(floorRuns, &ProbeRun::hwmAtDrawnMiB);

    const double ratio = Median(programMs) / Median(floorMs);
    const bool timeMet = ratio <= RatioTarget;
    const double peak = Max(programRss);
    const bool memoryMet = peak < MemoryTargetMiB;
    std::map<std::string, std::vector<double>> byFirstPicture;
    for (const ProbeRun& run : programRuns)
        byFirstPicture[run.firstPicture].push_back(run.drawnMs);

    std::printf("Qt %s; load average after: %s\n\n", programRuns.front().qtVersion.c_str(),
                FirstLineWith("/proc/loadavg", "").c_str());

    std::printf("| Start-up, fork to first drawing | Program | Floor | Program / floor | Target | Result |\n");
    std::printf("|---|---:|---:|---:|---|---|\n");
    std::printf("| Median ms (min to max) | %s (%s to %s) | %s (%s to %s) | %s | ≤ %.1f × floor | %s |\n",
                Fixed(Median(programMs)).c_str(), Fixed(Min(programMs)).c_str(), Fixed(Max(programMs)).c_str(),
                Fixed(Median(floorMs)).c_str(), Fixed(Min(floorMs)).c_str(), Fixed(Max(floorMs)).c_str(),
                Fixed(ratio, 2).c_str(), RatioTarget,
                timeMet ? "met" : ("**not met**: " + Fixed(ratio, 2) + " × floor").c_str());
    std::printf(
        "| Processor time ms of the probe itself, median (min to max) | %s (%s to %s) | %s (%s to %s) | %s | | |\n",
        Fixed(Median(programCpu)).c_str(), Fixed(Min(programCpu)).c_str(), Fixed(Max(programCpu)).c_str(),
        Fixed(Median(floorCpu)).c_str(), Fixed(Min(floorCpu)).c_str(), Fixed(Max(floorCpu)).c_str(),
        Fixed(Median(programCpu) / Median(floorCpu), 2).c_str());
    std::printf("| Peak RSS MiB, whole run (median, max) | %s, %s | %s, %s | %s | < %.0f MiB | %s |\n",
                Fixed(Median(programRss)).c_str(), Fixed(peak).c_str(), Fixed(Median(floorRss)).c_str(),
                Fixed(Max(floorRss)).c_str(), Fixed(Median(programRss) / Median(floorRss), 2).c_str(), MemoryTargetMiB,
                memoryMet ? "met" : ("**not met**: " + Fixed(peak) + " MiB").c_str());
    std::printf("| Peak RSS MiB at first drawing (median) | %s | %s | %s | | |\n\n", Fixed(Median(programHwm)).c_str(),
                Fixed(Median(floorHwm)).c_str(), Fixed(Median(programHwm) / Median(floorHwm), 2).c_str());

    std::printf("Program start-up by the first game's picture (chosen at random by the program):\n\n");
    std::printf("| First picture | Runs | Median ms | Min to max ms |\n");
    std::printf("|---|---:|---:|---:|\n");
    for (const auto& [picture, times] : byFirstPicture)
        std::printf("| %s | %zu | %s | %s to %s |\n", picture.c_str(), times.size(), Fixed(Median(times)).c_str(),
                    Fixed(Min(times)).c_str(), Fixed(Max(times)).c_str());
    std::printf("\n");

    bool newGamesMet = true;
    for (int scale : {1, 2}) {
        const double target = NewGameTargetMs[scale];
        std::printf("New Game in the real window at display scale %d (board %d x %d device pixels), %d rounds "
                    "after an untimed one:\n\n",
                    scale, 321 * scale, 240 * scale, newGameRounds);
        std::printf("| Picture | File KB | StartNewGame ms, median (min to max) | Until drawn ms, median (min to max) "
                    "| Target | Result |\n");
        std::printf("|---|---:|---:|---:|---|---|\n");
        for (const auto& [name, figures] : newGames[scale - 1].newGames) {
            std::error_code error;
            const bool random = name == "(random)";
            const auto size = random ? 0 : fs::file_size(folder.Path() / "Images" / name, error);
            const std::string kb = random || error ? std::string("—") : Fixed(double(size) / 1024, 0);
            const std::string label = random ? std::string("random, as the menu does") : name;
            const bool met = figures.drawnMedianMs < target;
            newGamesMet = newGamesMet && met;
            std::printf("| %s | %s | %s (%s to %s) | %s (%s to %s) | < %.0f ms | %s |\n", label.c_str(), kb.c_str(),
                        Fixed(figures.callMedianMs, 2).c_str(), Fixed(figures.callMinMs, 2).c_str(),
                        Fixed(figures.callMaxMs, 2).c_str(), Fixed(figures.drawnMedianMs, 2).c_str(),
                        Fixed(figures.drawnMinMs, 2).c_str(), Fixed(figures.drawnMaxMs, 2).c_str(), target,
                        met ? "met" : "**not met**");
        }
        std::printf("\n");
    }
    std::printf("Targets: start-up %s, memory %s, New Game %s.\n", timeMet ? "met" : "not met",
                memoryMet ? "met" : "not met", newGamesMet ? "met" : "not met");
    return 0;
}
