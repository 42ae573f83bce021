// app/PicturePreview.h: a picture dialog's preview, made a slice at a time between the window's
// events.
#pragma once

#include <QImage>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// The work of one preview. Step goes on until the deadline has passed and says whether the
// picture is done; Picture then gives it (a null image for a file that cannot be shown).
class PreviewJob {
public:
    virtual ~PreviewJob() = default;
    virtual bool Step(std::chrono::steady_clock::time_point deadline) = 0;
    virtual QImage Picture() = 0;
};

// What a dialog's owner makes a preview's work of: null for a file that cannot be shown.
using PreviewJobMaker = std::function<std::unique_ptr<PreviewJob>(const std::string& path)>;

// Makes one preview at a time, on the window thread (the game starts no thread), in slices of
// about SliceTime each: after each slice the event loop runs, so the dialog answers every key and
// click at once, and a zero-interval timer starts the next. Any dialog can drive its pane with
// it: Start on each new selection, the picture to OnPicture when its work ends.
//
// The newest selection wins: Start destroys the work before it at once, with all the memory it
// held; so do Cancel, the driver's destruction (the dialog's closing) and CancelAll, which a
// load of the board calls, as that runs in one piece and may need the memory. An exception
// escaping the work is shown as any handler's is (Guard), and ends it with a null picture.
class PicturePreview : public QObject {
public:
    explicit PicturePreview(PreviewJobMaker maker, QObject* parent = nullptr);
    ~PicturePreview() override;

    void Start(const std::string& path);
    void Cancel();
    bool Busy() const { return job_ != nullptr; }

    // The picture of the newest selection, once its work has ended.
    std::function<void(const QImage&)> OnPicture;

    // Every driver's work stopped.
    static void CancelAll();

    static constexpr std::chrono::milliseconds SliceTime{8};
    // 0 makes every slice the smallest its work has; a negative time gives SliceTime back.
    static void SetSliceTimeForTesting(std::chrono::milliseconds time);

private:
    void Slice();
    void Finish(const QImage& picture);

    PreviewJobMaker maker_;
    std::unique_ptr<PreviewJob> job_;
    QTimer next_;
};
