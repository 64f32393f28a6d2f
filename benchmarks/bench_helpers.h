#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// How long a set-up step may take before the benchmark gives up on it.
constexpr int kRunLimitMs = 60000;

// Runs the event loop until task completes (at most kRunLimitMs: a step that
// never ends stops the benchmark with a message rather than hanging it).
inline void waitFor(QEventLoop &loop, const bool &done)
{
    if (done)
        return;
    QTimer::singleShot(kRunLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!done)
        qFatal("a benchmark step did not finish within %d ms", kRunLimitMs);
}

// Runs the event loop until task completes and gives its value.
template<typename T>
T run(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    bool done = false;
    task.then([&](T value) {
        result.emplace(std::move(value));
        done = true;
        loop.quit();
    });
    waitFor(loop, done);
    return std::move(*result);
}

inline void run(QCoro::Task<void> task)
{
    QEventLoop loop;
    bool done = false;
    task.then([&] {
        done = true;
        loop.quit();
    });
    waitFor(loop, done);
}

// One turn of the event loop as the application's running loop takes it.
// Called at the outermost level, processEvents() leaves deleteLater() undone:
// screens a benchmark leaves would stay in the window, hidden, and every
// later walk of the window (each QWidget::render() makes one) would cost more
// with every run.
inline void turn(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents, int maxMs = -1)
{
    if (maxMs >= 0)
        QCoreApplication::processEvents(flags, maxMs);
    else
        QCoreApplication::processEvents(flags);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The middle of the values (the mean of the two middle ones for an even
// count); 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
