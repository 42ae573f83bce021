// app/Timer.h: the timer control, ticking through the message loop.
#pragma once

#include <QObject>

#include <functional>

class QTimer;

// A timer ticking through the message loop. Switching it on starts a fresh interval; switching
// it to the state it already has does nothing, where a running QTimer would restart.
class TTimer : public QObject {
public:
    explicit TTimer(QObject* owner);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);

    std::function<void()> OnTimer;

private:
    void Update();

    QTimer* timer_;
    bool enabled_ = true;
    int interval_ = 1000;
};
