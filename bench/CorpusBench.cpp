// bench/CorpusBench.cpp: the game's picture load on real photographs and artwork, each file against
// its own floor, beside Qt's scaled JPEG reader, the way a programmer would otherwise shrink a photo.
//
// CorpusBench FOLDER [runs]: every JPEG under FOLDER (bench/corpus.sh fetches the corpus), sampled
// to the board's 321 x 240 and to 642 x 480 (the board at a display scale of 2). First the game's
// tiles are checked against the exact full decode, point-sampled, and Qt's picture is compared with
// the same; then the game's load, the floor and Qt's reader are timed, alternating, `runs` times
// (11 by default). Prints Markdown tables of the best and the median times and the targets.
// With 0 runs it only checks: the game's tiles, and the picture of each reader asked for by name,
// against the exact picture at both sizes, then says so; nothing is timed.

#include "bench/JpegBench.h"
#include "engine/Board.h"
#include "pictures/readers/JpegFile.h"
#include "pictures/readers/JpegFileHooks.h"
#include "pictures/Pictures.h"
#include "pictures/readers/Sampling.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>

namespace {

// The two sizes a picture is sampled to: the board's, and twice it each way.
constexpr std::array<std::int32_t, 2> Scales = {1, 2};

enum class Kind { Baseline, Progressive };

// A target: the game's best load at most `factor` times the file's best floor plus `slackMs`.
struct Target {
    Kind kind;
    std::int32_t scale;
    double factor, slackMs;
};

// Flat pictures have a cheap floor, so a fixed cost per picture weighs on them; the millisecond
// of slack at baseline covers it. A progressive file's floor is most of its load.
constexpr std::array<Target, 4> Targets = {{
    {Kind::Baseline, 1, 1.3, 1},
    {Kind::Baseline, 2, 1.5, 1},
    {Kind::Progressive, 1, 1.1, 0},
    {Kind::Progressive, 2, 1.1, 0},
}};

const Target& TargetOf(Kind kind, std::int32_t scale)
{
    for (const Target& target : Targets)
        if (target.kind == kind && target.scale == scale)
            return target;
    Fail("no target");
}

std::string TargetText(const Target& target)
{
    return Format("≤ %.1f × floor", target.factor) + (target.slackMs > 0 ? Format(" + %.0f ms", target.slackMs) : "");
}

struct File {
    std::string path, name;   // name: the path under the corpus folder
    std::int32_t width = 0, height = 0;
    Kind kind = Kind::Baseline;
    std::string sampling;
    std::uint64_t bytes = 0;
};

// How the components are sampled, in the usual J:a:b names where there is one.
std::string SamplingOf(const jpeg_decompress_struct& info)
{
    if (info.num_components == 1)
        return "grey";
    const jpeg_component_info* c = info.comp_info;
    std::string factors;
    for (int i = 0; i < info.num_components; ++i)
        factors.append(i ? "," : "")
            .append(std::to_string(c[i].h_samp_factor))
            .append("x")
            .append(std::to_string(c[i].v_samp_factor));
    const bool chromaFull = info.num_components == 3 && c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 &&
                            c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
    if (!chromaFull)
        return factors;
    const std::pair<int, int> luma = {c[0].h_samp_factor, c[0].v_samp_factor};
    if (luma == std::pair(1, 1))
        return "4:4:4";
    if (luma == std::pair(2, 1))
        return "4:2:2";
    if (luma == std::pair(2, 2))
        return "4:2:0";
    if (luma == std::pair(1, 2))
        return "4:4:0";
    return factors;
}

std::vector<File> FindFiles(const std::string& folder)
{
    std::vector<File> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        const std::string path = entry.path().string();
        if (PictureKindOf(path) != PictureKind::Jpeg)
            continue;
        File file;
        file.path = path;
        file.name = entry.path().lexically_relative(folder).generic_string();
        file.bytes = entry.file_size();
        const Decompressor jpeg(path);
        file.width = jpeg.Width();
        file.height = jpeg.Height();
        file.kind = jpeg.Info().progressive_mode ? Kind::Progressive : Kind::Baseline;
        file.sampling = SamplingOf(jpeg.Info());
        files.push_back(file);
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.name < b.name; });
    return files;
}

// ---------------------------------------------------------------------------------------
// The three ways to a board-sized picture

// The exact picture: the whole file decoded at full size, turned upright as its Exif block
// says, point-sampled by the game's rule.
std::array<Bitmap, Scales.size()> ExactSampled(const File& file)
{
    Decompressor jpeg(file.path);
    const std::size_t stride = std::size_t(jpeg.Width()) * 3;
    const std::unique_ptr<JSAMPLE[]> whole(new JSAMPLE[stride * std::size_t(jpeg.Height())]);
    jpeg.ReadRows(whole.get());
    const int orientation = jpeg.Orientation();
    const bool quarter = orientation >= 5 && orientation <= 8;
    const std::int32_t uprightWidth = quarter ? jpeg.Height() : jpeg.Width();
    const std::int32_t uprightHeight = quarter ? jpeg.Width() : jpeg.Height();
    std::array<Bitmap, Scales.size()> sampled;
    for (std::size_t i = 0; i < Scales.size(); ++i) {
        const std::int32_t width = BoardWidth * Scales[i], height = BoardHeight * Scales[i];
        sampled[i].SetSize(width, height);
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                const auto [sx, sy] =
                    StoredPosition(orientation, jpeg.Width(), jpeg.Height(), SourceIndex(x, uprightWidth, width),
                                   SourceIndex(y, uprightHeight, height));
                const JSAMPLE* p = whole.get() + std::size_t(sy) * stride + std::size_t(sx) * 3;
                sampled[i].Row(y)[x] = RGB(p[0], p[1], p[2]);
            }
    }
    return sampled;
}

// The game's own load into its nine tiles, at a display scale; a file it passes over would time
// nothing, so that is an error.
void GameLoad(const File& file, std::int32_t scale)
{
    GameState.BoardScale = scale;
    GameState.CurrentPicturePath.clear();
    LoadPuzzlePicture(file.path);
    if (GameState.CurrentPicturePath != file.path)
        Fail("the game did not load " + file.name);
}

void Floor(const File& file, JpegInput input = JpegInput::Fast)
{
    Decompressor jpeg(file.path, input);
    jpeg.SkipRows();
}

// The game's load at the board's size with libjpeg's stdio source in place of the game's.
void StdioLoad(const File& file)
{
    SetStdioSourceForComparison(true);
    try {
        GameLoad(file, 1);
    } catch (...) {
        SetStdioSourceForComparison(false);
        throw;
    }
    SetStdioSourceForComparison(false);
}

// The picture dialog's preview at the board's size, in the slices its driver gives it
// (app/PicturePreview.h: 8 ms each), one after the other with nothing between them: the longest
// slice, in ms, and how many there were.
struct Slices {
    double longestMs = 0;
    int count = 0;
};

// The preview's picture made in the smallest slices there are.
Bitmap SlicedPicture(const File& file)
{
    BoardPictureLoad load(file.path, 1);
    while (!load.Step(std::chrono::steady_clock::time_point::min())) {}
    return load.Take();
}

Slices PreviewSlices(const File& file)
{
    constexpr auto SliceTime = std::chrono::milliseconds(8);
    Slices slices;
    BoardPictureLoad load(file.path, 1);
    for (bool done = false; !done; ++slices.count) {
        const auto start = std::chrono::steady_clock::now();
        done = load.Step(start + SliceTime);
        slices.longestMs =
            std::max(slices.longestMs,
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return slices;
}

// Qt's reader told the size, as a programmer would ask for a small picture: libjpeg decodes at
// a fraction of the full size (its DCT scaling), and Qt scales the rest of the way. Qt turns
// the photo upright after scaling it, so a photo turned a quarter is scaled to the board turned.
QImage QtScaled(const File& file, std::int32_t scale)
{
    QImageReader reader(QString::fromStdString(file.path));
    reader.setAutoTransform(true);
    const QSize board(BoardWidth * scale, BoardHeight * scale);
    reader.setScaledSize(reader.transformation() & QImageIOHandler::TransformationRotate90 ? board.transposed()
                                                                                           : board);
    QImage image = reader.read();
    if (image.isNull())
        Fail("Qt cannot read " + file.name + ": " + reader.errorString().toStdString());
    return image;
}

std::string ColourText(Colour colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", unsigned(colour & 0xFFFFFF));
    return text;
}

// Where a picture of the exact picture's size first differs from it, row by row, for an error
// message; empty where every pixel is equal.
std::string FirstDifference(const Bitmap& got, const Bitmap& exact)
{
    if (got.Width != exact.Width || got.Height != exact.Height)
        return "it is " + std::to_string(got.Width) + " x " + std::to_string(got.Height);
    for (std::int32_t y = 0; y < exact.Height; ++y)
        for (std::int32_t x = 0; x < exact.Width; ++x)
            if (got.Pixel(x, y) != exact.Pixel(x, y))
                return "first at (" + std::to_string(x) + ", " + std::to_string(y) + "), " +
                       ColourText(got.Pixel(x, y)) + " for " + ColourText(exact.Pixel(x, y));
    return {};
}

// The tiles at a display scale must be the exact picture's, cut by the board's cells. They are
// put back together over a copy of it, so that a difference is told in the picture's own
// coordinates.
void CheckTiles(const File& file, std::int32_t scale, const Bitmap& exact)
{
    Bitmap board = exact;
    for (std::int32_t r = 0; r < GridRows; ++r)
        for (std::int32_t c = 0; c < GridColumns; ++c)
            CopyRect(board, CellLeft(c) * scale, CellTop(r) * scale,
                     GameState.TileBitmaps[std::size_t(CellIndex(c, r))], 0, 0, TileWidth * scale, TileHeight * scale);
    const std::string difference = FirstDifference(board, exact);
    if (!difference.empty())
        Fail("the game's tiles differ from the exact picture for " + file.name + " at " + std::to_string(exact.Width) +
             " x " + std::to_string(exact.Height) + ": " + difference);
}

struct Error {
    double mean = 0;   // levels per channel, over every pixel and the three channels
    int max = 0;
};

Error Distance(const File& file, const QImage& qt, const Bitmap& exact)
{
    const QImage image = qt.convertToFormat(QImage::Format_RGB32);
    if (image.width() != exact.Width || image.height() != exact.Height)
        Fail("Qt's picture of " + file.name + " has another size");
    Error error;
    std::uint64_t sum = 0;
    for (std::int32_t y = 0; y < exact.Height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (std::int32_t x = 0; x < exact.Width; ++x) {
            const Colour want = exact.Row(y)[x];
            for (const int shift : {16, 8, 0}) {
                const int d = std::abs(int((row[x] >> shift) & 255) - int((want >> shift) & 255));
                sum += std::uint64_t(d);
                error.max = std::max(error.max, d);
            }
        }
    }
    error.mean = double(sum) / (3.0 * double(exact.Width) * double(exact.Height));
    return error;
}

// ---------------------------------------------------------------------------------------
// Measuring

struct Times {
    std::vector<double> runs;
    double Best() const { return *std::min_element(runs.begin(), runs.end()); }
    double Middle() const { return Median(runs); }
};

struct Result {
    Times floor;
    std::array<Times, Scales.size()> load, qt;
    std::array<Error, Scales.size()> qtError;
    Times stdioFloor, stdioLoad;   // libjpeg's stdio source, the load at the board's size
    Times longestSlice;            // of the preview at the board's size, per round
    int slices = 0;
};

void CheckGame(const File& file, std::size_t i, const Bitmap& exact)
{
    for (Bitmap& tile : GameState.TileBitmaps)
        tile.SetSize(TileWidth * Scales[i], TileHeight * Scales[i]);
    GameLoad(file, Scales[i]);
    CheckTiles(file, Scales[i], exact);
}

Result Measure(const File& file, int runs)
{
    // Checked first, which also warms up every step timed below.
    Result result;
    const std::array<Bitmap, Scales.size()> exact = ExactSampled(file);
    for (std::size_t i = 0; i < Scales.size(); ++i) {
        CheckGame(file, i, exact[i]);
        result.qtError[i] = Distance(file, QtScaled(file, Scales[i]), exact[i]);
    }
    Floor(file);
    Floor(file, JpegInput::Stdio);
    for (Bitmap& tile : GameState.TileBitmaps)
        tile.SetSize(TileWidth, TileHeight);
    StdioLoad(file);
    CheckTiles(file, 1, exact[0]);
    if (LoadBoardPicture(file.path).Pixels != SlicedPicture(file).Pixels)
        Fail("the preview's slices give another picture than the board's for " + file.name);

    // Interleaved run by run, so that a busy moment of the machine weighs on all of them alike;
    // each source's floor and load beside the other's.
    for (int run = 0; run < runs; ++run) {
        result.floor.runs.push_back(Milliseconds([&] { Floor(file); }));
        result.stdioFloor.runs.push_back(Milliseconds([&] { Floor(file, JpegInput::Stdio); }));
        for (std::size_t i = 0; i < Scales.size(); ++i) {
            for (Bitmap& tile : GameState.TileBitmaps)
                tile.SetSize(TileWidth * Scales[i], TileHeight * Scales[i]);
            result.load[i].runs.push_back(Milliseconds([&] { GameLoad(file, Scales[i]); }));
            if (i == 0)
                result.stdioLoad.runs.push_back(Milliseconds([&] { StdioLoad(file); }));
            result.qt[i].runs.push_back(Milliseconds([&] { (void)QtScaled(file, Scales[i]); }));
        }
        const Slices slices = PreviewSlices(file);
        result.longestSlice.runs.push_back(slices.longestMs);
        result.slices = slices.count;
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// The tables

std::string KindName(Kind kind) { return kind == Kind::Progressive ? "progressive" : "baseline"; }

std::string SizeName(std::int32_t scale)
{
    return std::to_string(BoardWidth * scale) + " x " + std::to_string(BoardHeight * scale);
}

// The game's best load over what its target allows: at most 1 is met.
double OverTarget(const File& file, const Result& r, std::size_t i)
{
    const Target& target = TargetOf(file.kind, Scales[i]);
    return r.load[i].Best() / (target.factor * r.floor.Best() + target.slackMs);
}

std::string BestAndMedian(const char* pattern, double best, double median)
{
    return Format(pattern, best) + " (" + Format(pattern, median) + ")";
}

std::string Text(const std::string& path)
{
    std::ifstream in(path);
    std::string line, text;
    while (std::getline(in, line))
        text.append(text.empty() ? "" : ", ").append(line);
    return text;
}

// The libjpeg-turbo the program was built against, as its header gives it.
std::string JpegVersion()
{
#ifdef LIBJPEG_TURBO_VERSION_NUMBER
    const long n = LIBJPEG_TURBO_VERSION_NUMBER;
    return std::to_string(n / 1000000) + "." + std::to_string(n / 1000 % 1000) + "." + std::to_string(n % 1000);
#else
    return "unknown";
#endif
}

std::string LoadAverage()
{
    double load[3] = {};
    if (::getloadavg(load, 3) != 3)
        return "unknown";
    return Format("%.2f", load[0]) + Format(" %.2f", load[1]) + Format(" %.2f", load[2]);
}

// ---------------------------------------------------------------------------------------
// Checking only, as in the roots of other releases, where the times would say little

// The game's tiles, and each reader's picture (the sampled reader's where it is built and takes
// the file, the row reader's everywhere), against the exact picture at both sizes; prints what
// was checked and what the libjpeg-turbo of the build is.
void CheckOnly(const std::string& folder, const std::vector<File>& files)
{
    const std::string packages = Text(folder + "/packages.txt");
    std::printf("Checking %zu JPEGs (%s) at %s and %s; libjpeg-turbo %s, %s JPEG reader built.\n", files.size(),
                packages.empty() ? "corpus of unknown origin" : packages.c_str(), SizeName(Scales[0]).c_str(),
                SizeName(Scales[1]).c_str(), JpegVersion().c_str(), SampledJpegReaderBuilt() ? "sampled" : "row");
    for (const File& file : files) {
        const std::array<Bitmap, Scales.size()> exact = ExactSampled(file);
        const bool sampled = SampledJpegReaderBuilt() && file.kind == Kind::Baseline;
        for (std::size_t i = 0; i < Scales.size(); ++i) {
            CheckGame(file, i, exact[i]);
            for (const JpegReader reader : {JpegReader::Sampled, JpegReader::Rows}) {
                const std::string difference =
                    FirstDifference(LoadJpegFile(file.path, exact[i].Width, exact[i].Height, reader), exact[i]);
                if (!difference.empty())
                    Fail(std::string(reader == JpegReader::Sampled ? "the sampled" : "the row") +
                         " reader's picture differs from the exact picture for " + file.name + " at " +
                         SizeName(Scales[i]) + ": " + difference);
            }
        }
        std::printf("%s (%d x %d, %s %s): equal at both sizes, the game's tiles and the %s\n", file.name.c_str(),
                    file.width, file.height, KindName(file.kind).c_str(), file.sampling.c_str(),
                    sampled ? "sampled and the row reader's pictures" : "row reader's picture");
        std::fflush(stdout);   // each file as it is checked, before an error of the next one on stderr
    }
    std::printf("Corpus check: libjpeg-turbo %s, %s JPEG reader; every pixel of all %zu JPEGs equal to the exact "
                "picture at %s and %s.\n",
                JpegVersion().c_str(), SampledJpegReaderBuilt() ? "sampled" : "row", files.size(),
                SizeName(Scales[0]).c_str(), SizeName(Scales[1]).c_str());
}

void PrintTables(const std::string& folder, const std::vector<File>& files, const std::vector<Result>& results,
                 int runs, const std::string& loadBefore)
{
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    const std::string packages = Text(folder + "/packages.txt");
    std::printf("%s; %u processors, load average %s before the run and %s after; libjpeg-turbo %s, %s JPEG reader; Qt "
                "%s; %s.\n\n",
                date, std::thread::hardware_concurrency(), loadBefore.c_str(), LoadAverage().c_str(),
                JpegVersion().c_str(), SampledJpegReaderBuilt() ? "sampled" : "row", qVersion(),
                packages.empty() ? "corpus of unknown origin" : packages.c_str());
    std::printf(
        "Best of %d runs (median in brackets), alternating in one process after a checked warm-up. Load: the game's, "
        "into its nine tiles, every pixel checked against the full decode point-sampled. Floor: libjpeg "
        "entropy-decoding the file with every row skipped. Qt: QImageReader told the size. Targets and "
        "\"no slower than Qt\" are judged on the best times.\n\n",
        runs);
    std::printf(
        "| File | Picture | Coding | File MB | Sampled to | Load ms | Floor ms | Load / floor | Target | Result "
        "| Qt ms | Qt / floor | Load / Qt | Qt error, mean (max) |\n");
    std::printf("|---|---|---|---:|---|---:|---:|---:|---|---|---:|---:|---:|---:|\n");
    for (std::size_t f = 0; f < files.size(); ++f) {
        const File& file = files[f];
        const Result& r = results[f];
        for (std::size_t i = 0; i < Scales.size(); ++i) {
            const double over = OverTarget(file, r, i);
            std::printf("| %s | %d x %d | %s %s | %.1f | %s | %s | %s | %s | %s | %s | %s | %s | %.2f | %.1f (%d) |\n",
                        file.name.c_str(), file.width, file.height, KindName(file.kind).c_str(), file.sampling.c_str(),
                        double(file.bytes) / 1e6, SizeName(Scales[i]).c_str(),
                        BestAndMedian("%.1f", r.load[i].Best(), r.load[i].Middle()).c_str(),
                        BestAndMedian("%.1f", r.floor.Best(), r.floor.Middle()).c_str(),
                        BestAndMedian("%.2f", r.load[i].Best() / r.floor.Best(), r.load[i].Middle() / r.floor.Middle())
                            .c_str(),
                        TargetText(TargetOf(file.kind, Scales[i])).c_str(), over <= 1 ? "met" : "**missed**",
                        BestAndMedian("%.1f", r.qt[i].Best(), r.qt[i].Middle()).c_str(),
                        Format("%.2f", r.qt[i].Best() / r.floor.Best()).c_str(), r.load[i].Best() / r.qt[i].Best(),
                        r.qtError[i].mean, r.qtError[i].max);
        }
    }

    // The worst file of each kind: the one furthest above (or least below) what its target allows.
    std::printf("\n| Kind | Sampled to | Target | Files met | Worst file | Its load / floor | Its load / allowed "
                "| Files no slower than Qt | Slowest beside Qt | Its load / Qt | Qt's mean error, least to most |\n");
    std::printf("|---|---|---|---:|---|---:|---:|---:|---|---:|---:|\n");
    for (const Target& target : Targets) {
        const std::size_t i = std::size_t(std::find(Scales.begin(), Scales.end(), target.scale) - Scales.begin());
        int count = 0, met = 0, asFast = 0;
        double leastError = 0, mostError = 0;
        std::size_t worst = 0, slowest = 0;
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (files[f].kind != target.kind)
                continue;
            const Result& r = results[f];
            const bool first = count++ == 0;
            met += OverTarget(files[f], r, i) <= 1;
            asFast += r.load[i].Best() <= r.qt[i].Best();
            if (first || OverTarget(files[f], r, i) > OverTarget(files[worst], results[worst], i))
                worst = f;
            const auto againstQt = [&](std::size_t g) { return results[g].load[i].Best() / results[g].qt[i].Best(); };
            if (first || againstQt(f) > againstQt(slowest))
                slowest = f;
            leastError = first ? r.qtError[i].mean : std::min(leastError, r.qtError[i].mean);
            mostError = first ? r.qtError[i].mean : std::max(mostError, r.qtError[i].mean);
        }
        if (count == 0) {
            std::printf("| %s | %s | %s | 0 of 0 | — | — | — | — | — | — | — |\n", KindName(target.kind).c_str(),
                        SizeName(target.scale).c_str(), TargetText(target).c_str());
            continue;
        }
        const Result& w = results[worst];
        const Result& s = results[slowest];
        std::printf("| %s | %s | %s | %d of %d | %s | %.2f | %.2f | %d of %d | %s | %.2f | %.1f to %.1f |\n",
                    KindName(target.kind).c_str(), SizeName(target.scale).c_str(), TargetText(target).c_str(), met,
                    count, files[worst].name.c_str(), w.load[i].Best() / w.floor.Best(), OverTarget(files[worst], w, i),
                    asFast, count, files[slowest].name.c_str(), s.load[i].Best() / s.qt[i].Best(), leastError,
                    mostError);
    }

    // The source: the game's 64 KiB one against libjpeg's stdio source, the floor and the load at
    // the board's size each timed beside the other in every round; and the preview's slices.
    std::printf("\nThe source, at %s: best of the rounds (median in brackets); \"stdio / 64 KiB\" above 1 is the "
                "gain of the game's source. Preview: the picture dialog's slices of 8 ms, the longest, median of the "
                "rounds (the longest of all in brackets).\n\n",
                SizeName(1).c_str());
    std::printf(
        "| File | Coding | Floor ms, 64 KiB | Floor ms, stdio | stdio / 64 KiB | Load ms, 64 KiB | Load ms, stdio "
        "| stdio / 64 KiB | Preview slices | Longest slice ms |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    std::array<std::vector<double>, 2> floorGain, loadGain;
    double longest = 0;
    std::string longestFile;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const File& file = files[f];
        const Result& r = results[f];
        const double floorRatio = r.stdioFloor.Best() / r.floor.Best(),
                     loadRatio = r.stdioLoad.Best() / r.load[0].Best();
        floorGain[std::size_t(file.kind)].push_back(floorRatio);
        loadGain[std::size_t(file.kind)].push_back(loadRatio);
        const double slice = *std::max_element(r.longestSlice.runs.begin(), r.longestSlice.runs.end());
        if (r.longestSlice.Middle() > longest) {
            longest = r.longestSlice.Middle();
            longestFile = file.name;
        }
        std::printf("| %s | %s %s | %s | %s | %.2f | %s | %s | %.2f | %d | %.1f (%.1f) |\n", file.name.c_str(),
                    KindName(file.kind).c_str(), file.sampling.c_str(),
                    BestAndMedian("%.1f", r.floor.Best(), r.floor.Middle()).c_str(),
                    BestAndMedian("%.1f", r.stdioFloor.Best(), r.stdioFloor.Middle()).c_str(), floorRatio,
                    BestAndMedian("%.1f", r.load[0].Best(), r.load[0].Middle()).c_str(),
                    BestAndMedian("%.1f", r.stdioLoad.Best(), r.stdioLoad.Middle()).c_str(), loadRatio, r.slices,
                    r.longestSlice.Middle(), slice);
    }
    std::printf("\n| Kind | Files | Floor: stdio / 64 KiB, median (least to most) | Load: stdio / 64 KiB, median "
                "(least to most) |\n");
    std::printf("|---|---:|---:|---:|\n");
    for (const Kind kind : {Kind::Baseline, Kind::Progressive}) {
        const auto& f = floorGain[std::size_t(kind)];
        const auto& l = loadGain[std::size_t(kind)];
        if (f.empty())
            continue;
        std::printf("| %s | %zu | %.3f (%.3f to %.3f) | %.3f (%.3f to %.3f) |\n", KindName(kind).c_str(), f.size(),
                    Median(f), *std::min_element(f.begin(), f.end()), *std::max_element(f.begin(), f.end()), Median(l),
                    *std::min_element(l.begin(), l.end()), *std::max_element(l.begin(), l.end()));
    }
    std::printf("\nThe longest preview slice, median of the rounds: %.1f ms (%s).\n", longest, longestFile.c_str());
}

}   // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    char* end = nullptr;
    const long runs = argc > 2 ? std::strtol(argv[2], &end, 10) : 11;
    if (argc < 2 || argc > 3 || (argc > 2 && (end == argv[2] || *end != '\0')) || runs < 0 || runs > 10000) {
        std::fprintf(stderr, "usage: %s FOLDER [runs]   (FOLDER: bench/corpus.sh prints it; 0 runs: only the check)\n",
                     argv[0]);
        return 2;
    }
    // The C library's own choice of where a large block comes from changes as the process runs:
    // after the first free of one, blocks up to its size come from the heap, which may keep or
    // return them. A progressive file's coefficients (some 55 MB at 9 MP) then cost their page
    // faults in some rounds and not in others, 20 ms apart, the floor and the load in different
    // rounds. Fixed here: a block of 4 MiB or more always gets fresh pages, as at a first load,
    // and smaller ones always come back from the heap, as in a process that has run a while.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    try {
        const std::string folder = argv[1];
        const std::string loadBefore = LoadAverage();
        const std::vector<File> files = FindFiles(folder);
        if (files.empty())
            Fail("no JPEG under " + folder);
        if (runs == 0) {
            CheckOnly(folder, files);
            return 0;
        }
        std::vector<Result> results;
        for (const File& file : files) {
            std::fprintf(stderr, "measuring %s...\n", file.name.c_str());
            results.push_back(Measure(file, int(runs)));
        }
        PrintTables(folder, files, results, int(runs), loadBefore);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "CorpusBench: %s\n", error.what());
        return 1;
    }
    return 0;
}
