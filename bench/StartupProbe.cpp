// bench/StartupProbe.cpp: the clock, the report and the first-drawing watch of the start-up probes.
#include "bench/StartupProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace startup {

// Measures one probe process from the inside and prints the results for the parent to parse.
// FirstDrawWatch ties the helpers together: its constructor fetches the parent's clock reading,
// eventFilter picks the Paint event that counts, and Drawn, queued from there, takes the readings,
// compares screen with drawing and ends the event loop. A helper that calls Fail ends the process
// at once, so its callers go on without checking a result.
std::int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {

    bool ParseWhole(const char* text, long long& value)
    {
        if (!text || !*text)
            return false;
        char* end = nullptr;
        // strtoll sets errno on overflow but never clears it, so an older error would make a good
        // number look bad.
        errno = 0;
        value = std::strtoll(text, &end, 10);
        // The whole text must be used up: "25" gives 25, while "25 ", "-1" and a text of blanks
        // alone are refused.
        return errno == 0 && *end == '\0' && value >= 0;
    }

}   // namespace

std::int64_t ParentForkNs()
{
    long long value = 0;
    if (!ParseWhole(std::getenv(StartClockVariable), value))
        Fail(std::string(StartClockVariable) + " is not set; start the probes through StartupBench");
    return value;
}

long EnvironmentCount(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    if (!text)
        return fallback;
    long long value = 0;
    if (!ParseWhole(text, value))
        Fail(std::string(name) + " is not a whole number");
    return long(value);
}

long StatusKiB(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    const std::size_t length = std::strlen(field);
    char line[256];
    long value = -1;
    while (std::fgets(line, sizeof line, status)) {
        // The colon demands the full field name; without it "Cpus_allowed" would also match
        // "Cpus_allowed_list".
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

void Report(const std::string& key, const std::string& value)
{
    std::printf("probe: %s=%s\n", key.c_str(), value.c_str());
    // Standard output is a pipe under the benchmark and so fully buffered; Fail depends on this
    // flush because it leaves through _Exit.
    std::fflush(stdout);
}

void Fail(const std::string& why)
{
    Report("error", why);
    std::_Exit(3);
}

void XRoundTrip()
{
    // Null before the application object exists, and also when Qt runs on a platform other than
    // xcb.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        Fail("not running on an X server (the benchmark needs Qt's xcb platform)");
    // The cheapest request with a reply; the server answers requests in order.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void CheckShownAsDrawn(QWidget* widget)
{
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    QScreen* screen = window->screen();
    if (!screen)
        Fail("the window has no screen");
    const QImage shown = screen->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Must come before the loop, which indexes both images by the size of drawn.
    if (shown.size() != drawn.size())
        Fail("the grab of " + widget->objectName().toStdString() + " from the screen has the wrong size");
    long differing = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            differing += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
    }
    if (differing != 0)
        Fail(std::to_string(differing) + " pixels of " + widget->objectName().toStdString() +
             " on the screen differ from its drawing");
}

FirstDrawWatch::FirstDrawWatch(const QString& widgetName, std::function<void(QWidget*)> afterDrawn)
    : widgetName_(widgetName), afterDrawn_(std::move(afterDrawn)), forkNs_(ParentForkNs())
{
}

bool FirstDrawWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() && watched->objectName() == widgetName_) {
        auto* widget = static_cast<QWidget*>(watched);
        const QWindow* window = widget->window()->windowHandle();
        if (window && window->isExposed()) {
            // Set before queuing, so later paints, including the one that grab() causes in
            // CheckShownAsDrawn, start no second report. The queued call holds a bare pointer, so
            // the widget must live until it has run.
            seen_ = true;
            // Runs once the expose (or update) that paints the widget has flushed the window.
            QMetaObject::invokeMethod(
                this, [this, widget] { Drawn(widget); }, Qt::QueuedConnection);
        }
    }
    // False lets the event travel on; true would swallow the very paint being timed.
    return false;
}

void FirstDrawWatch::Drawn(QWidget* widget)
{
    XRoundTrip();
    // Read before any reporting, so that printing and reading /proc add nothing to the measured
    // time.
    const std::int64_t drawnNs = MonotonicNs();
    timespec processor{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &processor);
    Report("drawn_ns", std::to_string(drawnNs - forkNs_));
    Report("cpu_ns", std::to_string(std::int64_t(processor.tv_sec) * 1'000'000'000 + processor.tv_nsec));
    // Taken before CheckShownAsDrawn, whose screen and widget images could raise the peak.
    Report("hwm_at_drawn_kib", std::to_string(StatusKiB("VmHWM")));
    Report("qt", qVersion());
    CheckShownAsDrawn(widget);
    if (afterDrawn_)
        afterDrawn_(widget);
    Report("hwm_kib", std::to_string(StatusKiB("VmHWM")));
    // Makes exec() return 0; the parent treats any other exit status as a failed run.
    QCoreApplication::exit(0);
}

}   // namespace startup
