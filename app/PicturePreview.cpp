// app/PicturePreview.cpp: a picture dialog's preview, made a slice at a time between the window's
// events.
#include "app/PicturePreview.h"

#include "app/Guard.h"

#include <algorithm>
#include <vector>

namespace {

// Every driver that stands: a board load stops them all. One thread, so no lock.
std::vector<PicturePreview*>& Drivers()
{
    static std::vector<PicturePreview*> drivers;
    return drivers;
}

std::chrono::milliseconds sliceTime = PicturePreview::SliceTime;

}   // namespace

PicturePreview::PicturePreview(PreviewJobMaker maker, QObject* parent) : QObject(parent), maker_(std::move(maker))
{
    next_.setSingleShot(true);
    next_.setInterval(0);
    QObject::connect(&next_, &QTimer::timeout, this, [this] { Slice(); });
    Drivers().push_back(this);
}

PicturePreview::~PicturePreview() { std::erase(Drivers(), this); }

void PicturePreview::Start(const std::string& path)
{
    Cancel();
    Guard([&] { job_ = maker_ ? maker_(path) : nullptr; });
    if (!job_) {
        Finish(QImage());   // nothing to show, the pane told so all the same
        return;
    }
    next_.start();
}

void PicturePreview::Cancel()
{
    next_.stop();
    job_.reset();
}

void PicturePreview::CancelAll()
{
    for (PicturePreview* driver : Drivers())
        driver->Cancel();
}

void PicturePreview::SetSliceTimeForTesting(std::chrono::milliseconds time)
{
    sliceTime = time.count() < 0 ? SliceTime : time;
}

void PicturePreview::Slice()
{
    PreviewJob* const job = job_.get();
    if (!job)
        return;
    bool done = true, failed = true;
    Guard([&] {
        done = job->Step(std::chrono::steady_clock::now() + sliceTime);
        failed = false;
    });
    // The error box runs an event loop of its own, in which the player may have chosen again.
    if (job_.get() != job)
        return;
    if (!done) {
        next_.start();
        return;
    }
    QImage picture;
    if (!failed)
        Guard([&] { picture = job->Picture(); });
    if (job_.get() != job)
        return;
    job_.reset();
    Finish(picture);
}

void PicturePreview::Finish(const QImage& picture)
{
    if (OnPicture)
        OnPicture(picture);
}
