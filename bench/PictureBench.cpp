// bench/PictureBench.cpp: how fast, and in how much memory, the game turns camera-sized
// pictures into its nine tiles, beside what libjpeg itself must spend on the same files; and
// what each of the two JPEG readers costs on its own.
//
// PictureBench [runs]: writes its pictures into a fresh temporary folder, times each one
// (median of `runs` runs, 11 by default, after a warm-up), measures peak memory in a forked
// child per file and reader, prints a Markdown table and removes the folder again. Built for the
// browser and run by node (bench/WebBench.sh) it times the same, and leaves memory out: a page
// cannot fork, and its WebAssembly memory only grows.

#include "bench/JpegBench.h"
#include "engine/Board.h"
#include "pictures/readers/BitmapFile.h"
#include "pictures/readers/JpegFile.h"
#include "pictures/readers/JpegFileHooks.h"
#include "pictures/readers/PictureFile.h"
#include "pictures/Pictures.h"
#include "pictures/readers/Sampling.h"
#include "tests/support/BitmapFiles.h"
#include "tests/support/JpegSupport.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <malloc.h>
#endif

#include <jpeglib.h>

namespace {

using Tiles = std::array<Bitmap, CellCount>;

// ---------------------------------------------------------------------------------------
// Inputs

// A folder of its own under the system's temporary folder, removed with everything in it
// when the benchmark ends, also when it ends with an error.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "PictureBench.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            Fail("cannot make a temporary folder");
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A smooth random field: random values on a lattice `cell` pixels apart, blended with a
// smoothstep so that it has no visible grid.
class ValueNoise {
public:
    ValueNoise(std::int32_t width, std::int32_t height, std::int32_t cell, std::uint32_t seed)
        : cell_(cell), columns_(width / cell + 2), values_(std::size_t(columns_) * std::size_t(height / cell + 2))
    {
        for (float& v : values_) {
            seed = seed * 1664525u + 1013904223u;
            v = float(seed >> 8) / float(1 << 24) * 2 - 1;
        }
        for (std::int32_t x = 0; x < width; ++x) {
            xIndex_.push_back(x / cell);
            xWeight_.push_back(Smooth(x % cell));
        }
    }

    void SetRow(std::int32_t y)
    {
        row_ = values_.data() + std::size_t(y / cell_) * std::size_t(columns_);
        yWeight_ = Smooth(y % cell_);
    }

    // In [-1, 1], at column x of the row last set.
    float At(std::int32_t x) const
    {
        const float* p = row_ + xIndex_[std::size_t(x)];
        const float w = xWeight_[std::size_t(x)];
        const float top = p[0] + (p[1] - p[0]) * w;
        const float bottom = p[columns_] + (p[columns_ + 1] - p[columns_]) * w;
        return top + (bottom - top) * yWeight_;
    }

private:
    float Smooth(std::int32_t offset) const
    {
        const float t = float(offset) / float(cell_);
        return t * t * (3 - 2 * t);
    }

    std::int32_t cell_;
    std::int32_t columns_;
    std::vector<float> values_;
    std::vector<std::int32_t> xIndex_;
    std::vector<float> xWeight_;
    const float* row_ = nullptr;
    float yWeight_ = 0;
};

// A landscape that compresses like a camera photo (about 2.5 bits per pixel at quality 90,
// 4:2:0): a smooth sky over a textured ground with sharp-edged patches, and sensor grain on
// everything. The time libjpeg spends on a file follows how much data it holds, so a picture
// of pure noise (far larger files) or of flat colour (far smaller) would time the wrong work.
Bitmap PhotoLike(std::int32_t width, std::int32_t height)
{
    ValueNoise hills(width, height, std::max(8, width / 5), 1);      // the scene's large shapes
    ValueNoise patches(width, height, std::max(4, width / 48), 2);   // regions with hard edges
    ValueNoise texture(width, height, 5, 3);                         // grass-like detail, per pixel
    ValueNoise tint(width, height, std::max(8, width / 9), 4);       // slow colour changes
    std::uint32_t grain = 99;
    Bitmap picture;
    picture.SetSize(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (ValueNoise* layer : {&hills, &patches, &texture, &tint})
            layer->SetRow(y);
        const float down = float(y) / float(height);
        Colour* row = picture.Row(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const float h = hills.At(x), p = patches.At(x), t = texture.At(x), c = tint.At(x);
            float r, g, b;
            if (down + 0.08f * h < 0.45f) {   // sky: gradients only
                r = 110 + 80 * down + 20 * h;
                g = 150 + 60 * down + 15 * h;
                b = 230 - 30 * down + 10 * c;
            } else {
                const float base = 90 + 45 * h + 30 * p + 50 * t;
                if (p > 0.3f) {
                    r = base + 60 + 20 * c;
                    g = base + 30;
                    b = base - 10;
                } else {
                    r = base - 20 + 25 * c;
                    g = base + 15;
                    b = base - 35;
                }
            }
            // Triangular noise of about +-14 levels, the same on all three channels.
            grain = grain * 1103515245u + 12345u;
            const float e = 14 * (float((grain >> 16) & 255) + float((grain >> 24) & 255) - 255) / 255;
            auto level = [](float v) { return std::uint8_t(std::clamp(v, 0.f, 255.f)); };
            row[x] = RGB(level(r + e), level(g + e), level(b + e));
        }
    }
    return picture;
}

// Progressive444: a 48-megapixel progressive photo at 4:4:4 (what ImageMagick writes at quality 90),
// whose coefficients take 288 MB, more than a fixed 256 MiB cap ever allowed.
enum class Kind { Baseline, Progressive, Progressive444, Bitmap, Small };

struct Input {
    std::string name;
    Kind kind;
    std::int32_t width, height;
    std::string path;
    std::uint64_t bytes = 0;
    // The size it is sampled to: the board's, or twice it, as the board is drawn at a display
    // scale of 2, where the game's load is the chosen reader's at that size.
    std::int32_t targetWidth = BoardWidth, targetHeight = BoardHeight;

    bool AtBoardSize() const { return targetWidth == BoardWidth && targetHeight == BoardHeight; }
};

void Write(Input& input, const std::string& bytes)
{
    WriteFile(input.path, bytes);
    std::error_code error;
    input.bytes = std::filesystem::file_size(input.path, error);
    // Flushed now, so that the system's writing back of some 100 MB of new files does not
    // compete with the first measurements.
#ifdef __EMSCRIPTEN__
    // Under node the browser build has no working fsync, and its files lie in memory anyway.
    const bool flushed = true;
#else
    const int fd = ::open(input.path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
#endif
    if (error || input.bytes != bytes.size() || !flushed)
        Fail("cannot write " + input.path);
}

std::vector<Input> MakeInputs(const ScratchFolder& folder)
{
    std::vector<Input> inputs = {
        {"baseline-12MP.jpg", Kind::Baseline, 4000, 3000, {}},
        {"baseline-24MP.jpg", Kind::Baseline, 5657, 4243, {}},
        {"baseline-48MP.jpg", Kind::Baseline, 8000, 6000, {}},
        {"progressive-24MP.jpg", Kind::Progressive, 5657, 4243, {}},
        {"bitmap-24MP.bmp", Kind::Bitmap, 5657, 4243, {}},
        {"small-640x480.jpg", Kind::Small, 640, 480, {}},
        {"progressive-444-48MP.jpg", Kind::Progressive444, 8000, 6000, {}},
    };
    for (Input& input : inputs)
        input.path = folder.File(input.name);
    JpegOptions progressive;
    progressive.progressive = true;
    {
        // One 24-megapixel scene serves the baseline, progressive and bitmap files alike.
        const Bitmap scene = PhotoLike(5657, 4243);
        Write(inputs[1], EncodeJpeg(scene, {}));
        Write(inputs[3], EncodeJpeg(scene, progressive));
        Write(inputs[4], Bmp24(scene));
    }
    {
        // And one 48-megapixel scene the baseline and the progressive 4:4:4 file.
        const Bitmap scene = PhotoLike(8000, 6000);
        Write(inputs[2], EncodeJpeg(scene, {}));
        JpegOptions progressive444 = progressive;
        progressive444.hSampling = progressive444.vSampling = 1;
        Write(inputs[6], EncodeJpeg(scene, progressive444));
    }
    for (std::size_t i : {0u, 5u})
        Write(inputs[i], EncodeJpeg(PhotoLike(inputs[i].width, inputs[i].height), {}));
    Input ratio2 = inputs[1];
    ratio2.targetWidth = 2 * BoardWidth;
    ratio2.targetHeight = 2 * BoardHeight;
    inputs.insert(inputs.begin() + 2, ratio2);
    return inputs;
}

// Point-samples a whole decoded picture to the input's target size, as the game's rule says,
// and at the board's size cuts it into nine tiles the way the game does.
template <class PixelAt>
void SampleAndCut(const Input& input, std::int32_t width, std::int32_t height, PixelAt pixelAt, Bitmap& sampled,
                  Tiles& tiles)
{
    const std::vector<std::int32_t> columns = SourceIndices(width, input.targetWidth);
    const std::vector<std::int32_t> rows = SourceIndices(height, input.targetHeight);
    sampled.SetSize(input.targetWidth, input.targetHeight);
    for (std::int32_t y = 0; y < input.targetHeight; ++y)
        for (std::int32_t x = 0; x < input.targetWidth; ++x)
            sampled.Row(y)[x] = pixelAt(columns[std::size_t(x)], rows[std::size_t(y)]);
    if (!input.AtBoardSize())
        return;
    for (std::int32_t r = 0; r < GridRows; ++r)
        for (std::int32_t c = 0; c < GridColumns; ++c)
            CopyRect(tiles[std::size_t(CellIndex(c, r))], 0, 0, sampled, CellLeft(c), CellTop(r), TileWidth,
                     TileHeight);
}

// The plain way, for scale: the whole picture decoded at full size, then sampled.
void FullDecode(const Input& input, Bitmap& sampled, Tiles& tiles)
{
    if (input.kind == Kind::Bitmap) {
        const Bitmap whole = LoadBitmapFile(input.path);
        SampleAndCut(
            input, whole.Width, whole.Height, [&](std::int32_t x, std::int32_t y) { return whole.Pixel(x, y); },
            sampled, tiles);
        return;
    }
    Decompressor jpeg(input.path);
    const std::size_t stride = std::size_t(jpeg.Width()) * 3;
    // Left uninitialised: the decode writes every byte, and clearing it first would add a pass.
    const std::unique_ptr<JSAMPLE[]> whole(new JSAMPLE[stride * std::size_t(jpeg.Height())]);
    jpeg.ReadRows(whole.get());
    SampleAndCut(
        input, jpeg.Width(), jpeg.Height(),
        [&](std::int32_t x, std::int32_t y) {
            const JSAMPLE* p = whole.get() + std::size_t(y) * stride + std::size_t(x) * 3;
            return RGB(p[0], p[1], p[2]);
        },
        sampled, tiles);
}

void Floor(const Input& input, JpegInput source = JpegInput::Fast)
{
    Decompressor jpeg(input.path, source);
    jpeg.SkipRows();
}

// The game's own load; a file it passes over would time nothing, so that is an error. At
// twice the board's size, the reader the game chooses, at that size.
void GameLoad(const Input& input)
{
    if (!input.AtBoardSize()) {
        (void)LoadJpegFile(input.path, input.targetWidth, input.targetHeight);
        return;
    }
    GameState.CurrentPicturePath.clear();
    LoadPuzzlePicture(input.path);
    if (GameState.CurrentPicturePath != input.path)
        Fail("the game did not load " + input.path);
}

// The game's load with libjpeg's stdio source in place of the game's.
void StdioLoad(const Input& input)
{
    SetStdioSourceForComparison(true);
    try {
        GameLoad(input);
    } catch (...) {
        SetStdioSourceForComparison(false);
        throw;
    }
    SetStdioSourceForComparison(false);
}

// The picture dialog's preview, in the slices its driver gives it (app/PicturePreview.h: 8 ms
// each), one after the other: the longest, in ms, and how many there were. Its picture must be
// the game's.
std::pair<double, int> PreviewSlices(const Input& input, const Bitmap& expected)
{
    constexpr auto SliceTime = std::chrono::milliseconds(8);
    JpegFileDecode decode(input.path, input.targetWidth, input.targetHeight);
    double longest = 0;
    int count = 0;
    for (bool done = false; !done; ++count) {
        const auto start = std::chrono::steady_clock::now();
        done = decode.Step(start + SliceTime);
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (decode.Take().Pixels != expected.Pixels)
        Fail("the preview's slices differ from the full decode for " + input.name);
    return {longest, count};
}

// One JPEG reader by itself, sampling to the target size.
Bitmap ReaderLoad(const Input& input, JpegReader reader)
{
    return LoadJpegFile(input.path, input.targetWidth, input.targetHeight, reader);
}

// ---------------------------------------------------------------------------------------
// Measuring

// A field of /proc/self/status in kB, read without allocating so that reading it does not
// move the figures it reads.
[[maybe_unused]] long StatusKB(const char* field)
{
    char text[4096];
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd < 0 ? -1 : ::read(fd, text, sizeof text - 1);
    if (fd >= 0)
        ::close(fd);
    if (got <= 0)
        return -1;
    text[got] = '\0';
    const char* at = std::strstr(text, field);
    return at ? std::strtol(at + std::strlen(field), nullptr, 10) : -1;
}

// Peak memory the work adds, in MB (10^6 bytes), measured in a child so that nothing the
// benchmark did before (the generated pictures, earlier runs) is counted or reused: free heap
// is handed back first, the high-water mark is reset to the resident size, and the mark after
// the work is compared with the resident size before it.
double PeakExtraMB(const std::function<void()>& work)
{
#ifdef __EMSCRIPTEN__
    (void)work;
    return NAN;   // not measured
#else
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        Fail("pipe failed");
    const pid_t child = ::fork();
    if (child < 0)
        Fail("fork failed");
    if (child == 0) {
        ::close(pipeEnds[0]);
        long extraKB = -1;
        try {
            ::malloc_trim(0);
            const int refs = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
            const bool reset = refs >= 0 && ::write(refs, "5", 1) == 1;
            if (refs >= 0)
                ::close(refs);
            if (reset) {
                const long before = StatusKB("VmRSS:");
                work();
                extraKB = StatusKB("VmHWM:") - before;
            }
        } catch (...) {
        }
        const bool sent = ::write(pipeEnds[1], &extraKB, sizeof extraKB) == sizeof extraKB;
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    long extraKB = -1;
    const bool received = ::read(pipeEnds[0], &extraKB, sizeof extraKB) == sizeof extraKB;
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!received || extraKB < 0)
        Fail("the memory measurement failed");
    return double(extraKB) * 1024 / 1e6;
#endif
}

struct Result {
    double loadMs = 0, rowsMs = 0, sampledMs = 0, floorMs = 0, fullMs = 0;
    double loadMB = 0, rowsMB = 0, sampledMB = 0, fullMB = 0;
    double stdioLoadMs = 0, stdioFloorMs = 0;   // through libjpeg's stdio source
    double longestSliceMs = 0;                  // of the preview, median of the runs
    int slices = 0;
};

// Whether the sampled reader is built and handles the input (a progressive file it does not).
bool Sampled(const Input& input)
{
    return SampledJpegReaderBuilt() && (input.kind == Kind::Baseline || input.kind == Kind::Small);
}

Result Measure(const Input& input, int runs)
{
    const bool jpeg = input.kind != Kind::Bitmap;
    const bool sampled = Sampled(input);
    // Warm-up, which also proves that the game's tiles and each reader's picture are the full
    // decode's, so that the times below are of the same result.
    Tiles full;
    for (Bitmap& tile : full)
        tile.SetSize(TileWidth, TileHeight);
    Bitmap fullSampled;
    GameLoad(input);
    FullDecode(input, fullSampled, full);
    if (jpeg)
        Floor(input);
    if (input.AtBoardSize())
        for (std::size_t i = 0; i < full.size(); ++i)
            if (GameState.TileBitmaps[i].Pixels != full[i].Pixels)
                Fail("the game's tiles differ from the full decode's for " + input.name);
    if (jpeg) {
        if (LoadJpegFile(input.path, input.targetWidth, input.targetHeight).Pixels != fullSampled.Pixels)
            Fail("the chosen reader differs from the full decode for " + input.name);
        if (ReaderLoad(input, JpegReader::Rows).Pixels != fullSampled.Pixels)
            Fail("the row reader differs from the full decode for " + input.name);
        if (sampled && ReaderLoad(input, JpegReader::Sampled).Pixels != fullSampled.Pixels)
            Fail("the sampled reader differs from the full decode for " + input.name);
    }

    // All are interleaved run by run, so that a busy moment of the machine weighs on all of
    // them alike.
    Result result;
    if (jpeg) {
        StdioLoad(input);
        Floor(input, JpegInput::Stdio);
        if (input.AtBoardSize())
            for (std::size_t i = 0; i < full.size(); ++i)
                if (GameState.TileBitmaps[i].Pixels != full[i].Pixels)
                    Fail("the game's tiles through the stdio source differ from the full decode's for " + input.name);
    }
    std::vector<double> load, rows, sampledRuns, floor, whole, stdioLoad, stdioFloor, longest;
    for (int run = 0; run < runs; ++run) {
        load.push_back(Milliseconds([&] { GameLoad(input); }));
        if (jpeg) {
            stdioLoad.push_back(Milliseconds([&] { StdioLoad(input); }));
            rows.push_back(Milliseconds([&] { ReaderLoad(input, JpegReader::Rows); }));
            if (sampled)
                sampledRuns.push_back(Milliseconds([&] { ReaderLoad(input, JpegReader::Sampled); }));
            floor.push_back(Milliseconds([&] { Floor(input); }));
            stdioFloor.push_back(Milliseconds([&] { Floor(input, JpegInput::Stdio); }));
            const auto [slice, count] = PreviewSlices(input, fullSampled);
            longest.push_back(slice);
            result.slices = count;
        }
        whole.push_back(Milliseconds([&] { FullDecode(input, fullSampled, full); }));
    }
    if (jpeg) {
        result.stdioLoadMs = Median(stdioLoad);
        result.stdioFloorMs = Median(stdioFloor);
        result.longestSliceMs = Median(longest);
    }
    result.loadMs = Median(load);
    result.rowsMs = jpeg ? Median(rows) : 0;
    result.sampledMs = sampled ? Median(sampledRuns) : 0;
    result.floorMs = jpeg ? Median(floor) : 0;
    result.fullMs = Median(whole);
    result.loadMB = PeakExtraMB([&] { GameLoad(input); });
    if (jpeg)
        result.rowsMB = PeakExtraMB([&] { ReaderLoad(input, JpegReader::Rows); });
    if (sampled)
        result.sampledMB = PeakExtraMB([&] { ReaderLoad(input, JpegReader::Sampled); });
    result.fullMB = PeakExtraMB([&] { FullDecode(input, fullSampled, full); });
    return result;
}

// ---------------------------------------------------------------------------------------
// The table

struct Verdict {
    std::string target;
    std::string failures;   // empty when every part of the target is met
};

Verdict Judge(const Input& input, const Result& r)
{
    Verdict v;
    auto require = [&](bool met, const std::string& what) {
        if (!met)
            v.failures += (v.failures.empty() ? "" : "; ") + what;
    };
    // Memory not measured (in the browser build) meets its part of the target unseen.
    const auto requireMemory = [&](bool met, const std::string& what) { require(std::isnan(r.loadMB) || met, what); };
    const double ratio = r.loadMs / r.floorMs;
    if (!input.AtBoardSize()) {
        // The board at a display scale of 2: memory must stay as flat as at the board's size.
        v.target = "≤ 5 MB";
        requireMemory(r.loadMB <= 5, Format("%.1f MB", r.loadMB) + " > 5 MB");
        return v;
    }
    switch (input.kind) {
    case Kind::Baseline:
        v.target = "≤ 1.4 × floor, ≤ 5 MB";
        require(ratio <= 1.4, Format("ratio %.2f", ratio) + " > 1.4");
        requireMemory(r.loadMB <= 5, Format("%.1f MB", r.loadMB) + " > 5 MB");
        break;
    case Kind::Progressive:
        v.target = "≤ 1.15 × floor";
        require(ratio <= 1.15, Format("ratio %.2f", ratio) + " > 1.15");
        break;
    case Kind::Progressive444:
        // It must play, at the floor's pace, in its coefficients (288 MB) and little more.
        v.target = "≤ 1.15 × floor, ≤ 295 MB";
        require(ratio <= 1.15, Format("ratio %.2f", ratio) + " > 1.15");
        requireMemory(r.loadMB <= 295, Format("%.1f MB", r.loadMB) + " > 295 MB");
        break;
    case Kind::Bitmap:
        v.target = "< 10 ms, < 2 MB";
        require(r.loadMs < 10, Format("%.1f ms", r.loadMs) + " ≥ 10 ms");
        requireMemory(r.loadMB < 2, Format("%.1f MB", r.loadMB) + " ≥ 2 MB");
        break;
    case Kind::Small:
        v.target = "< 5 ms";
        require(r.loadMs < 5, Format("%.1f ms", r.loadMs) + " ≥ 5 ms");
        break;
    }
    return v;
}

void PrintTable(const std::vector<Input>& inputs, const std::vector<Result>& results, int runs)
{
    std::printf(
        "Median of %d runs after a warm-up; MB = 10^6 bytes; floor = libjpeg skipping every row; "
        "load = the game's (the chosen reader, and the tiles); row reader and sampled reader = each by itself.\n\n",
        runs);
    std::printf("| File | Picture | Sampled to | File size | Load ms | Row reader ms | Sampled reader ms | Floor ms "
                "| Load / floor | Full decode ms | Peak extra MB: load | row reader | sampled reader | full decode "
                "| Target | Result |\n");
    std::printf("|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|\n");
    const auto figure = [](bool shown, const char* pattern, double value) {
        return shown && !std::isnan(value) ? Format(pattern, value) : "—";
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Input& in = inputs[i];
        const Result& r = results[i];
        const bool jpeg = in.kind != Kind::Bitmap, sampled = Sampled(in);
        const Verdict v = Judge(in, r);
        const std::string size = std::to_string(in.targetWidth) + " x " + std::to_string(in.targetHeight) +
                                 (in.AtBoardSize() ? "" : " (ratio 2)");
        std::printf("| %s | %d x %d (%.1f MP) | %s | %.1f MB | %.1f | %s | %s | %s | %s | %.1f | %s | %s | %s | %s | "
                    "%s | %s |\n",
                    in.name.c_str(), in.width, in.height, double(in.width) * in.height / 1e6, size.c_str(),
                    double(in.bytes) / 1e6, r.loadMs, figure(jpeg, "%.1f", r.rowsMs).c_str(),
                    figure(sampled, "%.1f", r.sampledMs).c_str(), figure(jpeg, "%.1f", r.floorMs).c_str(),
                    figure(jpeg, "%.2f", r.loadMs / r.floorMs).c_str(), r.fullMs,
                    figure(true, "%.1f", r.loadMB).c_str(), figure(jpeg, "%.1f", r.rowsMB).c_str(),
                    figure(sampled, "%.1f", r.sampledMB).c_str(), figure(true, "%.1f", r.fullMB).c_str(),
                    v.target.c_str(), v.failures.empty() ? "met" : ("**not met**: " + v.failures).c_str());
    }

    std::printf("\nThe source: the game's 64 KiB source against libjpeg's stdio source (4 kB), each timed beside the "
                "other in every run, medians; \"stdio / 64 KiB\" above 1 is the gain. Preview: the picture dialog's "
                "slices of 8 ms, one after the other, the longest (median of the runs).\n\n");
    std::printf(
        "| File | Sampled to | Load ms, 64 KiB | Load ms, stdio | stdio / 64 KiB | Floor ms, 64 KiB | Floor ms, stdio "
        "| stdio / 64 KiB | Preview slices | Longest slice ms |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Input& in = inputs[i];
        const Result& r = results[i];
        if (in.kind == Kind::Bitmap)
            continue;
        const std::string size = std::to_string(in.targetWidth) + " x " + std::to_string(in.targetHeight);
        std::printf("| %s | %s | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | %d | %.1f |\n", in.name.c_str(),
                    size.c_str(), r.loadMs, r.stdioLoadMs, r.stdioLoadMs / r.loadMs, r.floorMs, r.stdioFloorMs,
                    r.stdioFloorMs / r.floorMs, r.slices, r.longestSliceMs);
    }
}

}   // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 11;
    if (runs < 1) {
        std::fprintf(stderr, "usage: %s [runs]\n", argv[0]);
        return 2;
    }
    try {
        // The game's tiles exist before any picture is loaded; the load only overwrites them.
        for (Bitmap& tile : GameState.TileBitmaps)
            tile.SetSize(TileWidth, TileHeight);
        ScratchFolder folder;
        std::fprintf(stderr, "writing the pictures...\n");
        const std::vector<Input> inputs = MakeInputs(folder);
        std::vector<Result> results;
        for (const Input& input : inputs) {
            std::fprintf(stderr, "measuring %s at %d x %d...\n", input.name.c_str(), input.targetWidth,
                         input.targetHeight);
            results.push_back(Measure(input, runs));
        }
        PrintTable(inputs, results, runs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "PictureBench: %s\n", error.what());
        return 1;
    }
    return 0;
}
