// tests/window/Modal.h: the windows on the screen, polling from the event loop until something is
// ready, and answering the next modal message box or open-picture dialog from inside its own
// message loop.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

// The top-level windows that are on the screen, by name.
inline QStringList VisibleWindows()
{
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() && widget->windowHandle()->isVisible())
            names << widget->objectName();
    names.sort();
    return names;
}

// Asks ready() every interval milliseconds from the event loop, a modal one included; the first
// time it is true the polling stops and act() runs, once. The timer belongs to the application,
// so a poll whose moment never comes is freed with it.
inline void PollUntil(int interval, std::function<bool()> ready, std::function<void()> act)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(interval);
    QObject::connect(poll, &QTimer::timeout, [=] {
        if (!ready())
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start();
}

// What a message box showed when it was answered.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttons = 0;
    bool okEnabled = false;
    bool closedByClick = false;
    QWidget* parent = nullptr;
    qint64 shownAfter = -1;   // milliseconds from the call to AnswerNextBox
};

// Polls for a modal message box; when one is up, records it, runs whileUp, then clicks its OK
// button with the mouse, as a player would (a click on a disabled button would do nothing).
inline void AnswerNextBox(SeenBox* seen, std::function<void()> whileUp = {})
{
    QElapsedTimer clock;
    clock.start();
    const auto boxUp = [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible();
    };
    PollUntil(5, boxUp, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        seen->seen = true;
        seen->shownAfter = clock.elapsed();
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons = box->buttons().size();
        seen->parent = box->parentWidget();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        seen->okEnabled = ok && ok->isEnabled() && box->isEnabled();
        if (whileUp)
            whileUp();
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        seen->closedByClick = !box->isVisible();
        // A box whose OK cannot be clicked would hang the test: close it the hard way.
        if (box->isVisible())
            box->done(QMessageBox::Ok);
    });
}

// Polls for the open-picture dialog; when it is up, lets answer work on it (accept or reject).
inline void AnswerNextFileDialog(bool* seen, std::function<void(QFileDialog*)> answer)
{
    const auto dialogUp = [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible();
    };
    PollUntil(5, dialogUp, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        *seen = true;
        answer(dialog);
        if (dialog->isVisible())
            dialog->reject();   // never leave a test hanging on it
    });
}
