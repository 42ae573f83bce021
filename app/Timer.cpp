// app/Timer.cpp: the timer control over QTimer.
#include "app/Timer.h"

#include "app/Guard.h"

#include <QTimer>

TTimer::TTimer(QObject* owner) : QObject(owner), timer_(new QTimer(this))
{
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (OnTimer)
            Guard(OnTimer);
    });
    // Enabled at 1000 ms by default, so it already runs before OnTimer is set.
    Update();
}

void TTimer::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    Update();
}

void TTimer::SetInterval(int milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    Update();
}

void TTimer::Update()
{
    // An interval of 0 has to stop it, as QTimer would fire that on every pass of the event loop;
    // start() on a running timer begins the interval anew.
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
    else
        timer_->stop();
}
