// bench/StartupProbe.h: what the two start-up probes share, the program's and the floor's.
//
// A probe is started by StartupBench, which reads the monotonic clock just before it forks the
// probe and passes the reading down in the environment. The probe installs a FirstDrawWatch as
// an application-wide event filter before its first window exists. The watch waits for the first
// Paint event of one named widget while that widget's top-level window is exposed. Qt paints and
// flushes the window's backing store inside the handling of that expose, so the watch queues a
// call that runs once the event has been handled; that call makes one round trip to the X server,
// after which the server has put the flushed pixels into the window, and reads the clock. The
// difference to the parent's reading, process creation, loading and the whole start-up included,
// is reported as the time to the first drawing. Only then, outside the timed part, does the probe
// check that the widget's pixels on the screen are the ones it drew.
//
// The report is one line per fact on standard output, each "probe: <key>=<value>"; a failure is
// "probe: error=<why>" and exit status 3.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace startup {

// The environment variables StartupBench hands to the probes.
inline constexpr const char* StartClockVariable = "STARTUP_BENCH_FORK_NS";         // CLOCK_MONOTONIC, ns
inline constexpr const char* NewGameRepeatsVariable = "STARTUP_BENCH_NEW_GAMES";   // rounds of New Game

// CLOCK_MONOTONIC in nanoseconds, the same clock in every process.
std::int64_t MonotonicNs();
// The parent's reading before the fork; fails the probe when it is missing or malformed.
std::int64_t ParentForkNs();
// A non-negative whole number from the environment, or fallback when the variable is unset.
long EnvironmentCount(const char* name, long fallback);
// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 when it cannot be read.
long StatusKiB(const char* field);

void Report(const std::string& key, const std::string& value);
[[noreturn]] void Fail(const std::string& why);

// One round trip to the X server: every request sent before it has been carried out when it
// returns. Fails the probe when the application does not run on X.
void XRoundTrip();

// Fails the probe unless the widget's pixels in its window on the screen are those that the
// widget draws.
void CheckShownAsDrawn(QWidget* widget);

// Watches every event of the application for the first Paint event of the widget named
// widgetName whose top-level window is exposed. When that event has been handled, it makes an X
// round trip and reports "drawn_ns" (since the parent's fork), "cpu_ns" (the process's own
// processor time so far, the X server's not included), "hwm_at_drawn_kib" (peak resident set so
// far) and "qt" (the Qt version), checks the widget's pixels on the screen, runs afterDrawn,
// reports "hwm_kib" and quits the application.
class FirstDrawWatch : public QObject {
public:
    FirstDrawWatch(const QString& widgetName, std::function<void(QWidget*)> afterDrawn);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Drawn(QWidget* widget);

    QString widgetName_;
    std::function<void(QWidget*)> afterDrawn_;
    std::int64_t forkNs_;
    bool seen_ = false;
};

}   // namespace startup
