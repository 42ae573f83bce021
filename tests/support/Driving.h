// tests/support/Driving.h: what the drivers that play the built program from outside share (the
// desktop's end-to-end driver, the page's in Chromium): checks that fail with a report, waits
// that poll, the steps they print, the pictures they keep of a failure.
#pragma once

#include "pictures/readers/Bitmap.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

using Clock = std::chrono::steady_clock;

// What a driver keeps as a check fails, while the program still shows what it showed then (the
// desktop's driver, the whole screen); nothing unless set.
inline void (*KeepFailureScreen)() = nullptr;

// A check that failed.
struct Failure : std::runtime_error {
    explicit Failure(const std::string& what) : std::runtime_error(what)
    {
        if (KeepFailureScreen)
            KeepFailureScreen();
    }
};

inline void Check(bool ok, const std::string& what)
{
    if (!ok)
        throw Failure(what);
}

inline double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Polls instead of sleeping for a fixed time, so a loaded machine only makes the test slower.
template <class Condition>
bool WaitUntil(double timeout, Condition condition)
{
    const auto start = Clock::now();
    for (;;) {
        if (condition())
            return true;
        if (SecondsSince(start) > timeout)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

// A step of the scenario that passed.
inline void Step(const std::string& text)
{
    std::printf("  %s\n", text.c_str());
    std::fflush(stdout);
}

// Writes the image into the current folder and returns the file's full path, for the report.
inline std::string WritePpm(const std::string& name, const Bitmap& image)
{
    std::error_code error;
    std::string path = std::filesystem::absolute(name, error).string();
    if (error)
        path = name;
    if (FILE* file = std::fopen(name.c_str(), "wb")) {
        std::fprintf(file, "P6\n%d %d\n255\n", image.Width, image.Height);
        for (Colour c : image.Pixels) {
            const unsigned char rgb[3] = {(unsigned char)(c >> 16), (unsigned char)(c >> 8), (unsigned char)c};
            std::fwrite(rgb, 1, 3, file);
        }
        std::fclose(file);
    }
    return path;
}
