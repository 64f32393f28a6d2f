#pragma once

#include "base/async.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace zq {

// Long, self-contained work off the interface thread: decoding and encoding
// lists of thousands of records, and letting go of them. What runs there
// touches only what it was given (moved or implicitly shared values) and
// nothing that the interface thread changes meanwhile.
class Worker {
public:
    // The pool the work runs on, owned by the application object; null
    // without one (the work then runs where it is asked for).
    static QThreadPool *pool();
    // Waits at most limitMs for the work already started (quitting: nothing
    // may be left running once the services are gone). True when idle.
    static bool waitForIdle(int limitMs);
    // For work that let go of thousands of blocks the interface thread
    // allocated: folds them together here. Otherwise the allocator does it
    // on the interface thread's next large allocation, holding the window
    // for tens of milliseconds.
    static void foldFreedMemory();
    // Called on the interface thread after each piece of work the pool ran
    // ends (none when empty): large work is what leaves memory to give back.
    static void setWorkEndedListener(std::function<void()> listener);
    // True while work runs on the pool or waits for it.
    static bool isBusy();
};

namespace detail {
template<typename R>
struct WorkerOutcome {
    Latch latch;
    std::optional<R> value;
    std::exception_ptr error;
};
template<>
struct WorkerOutcome<void> {
    Latch latch;
    std::exception_ptr error;
};
void startOnWorker(std::function<void()> job);
} // namespace detail

// Runs `work` on the worker pool and resumes with its result (or error) on
// the interface thread. Throws TimeoutError past limitMs and OwnerGoneError
// when every wait is ended; the work then runs on, and its result is dropped.
template<typename R>
QCoro::Task<R> onWorker(std::function<R()> work, int limitMs)
{
    using Outcome = detail::WorkerOutcome<R>;
    auto outcome = std::make_shared<Outcome>();
    if (!Worker::pool()) {
        if constexpr (std::is_void_v<R>) {
            work();
            co_return;
        } else {
            co_return work();
        }
    }
    detail::startOnWorker([outcome, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<R>)
                work();
            else
                outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        Latch *latch = &outcome->latch;
        // The outcome travels with the call, so it is only ever let go of on
        // the interface thread, where its latch lives.
        QMetaObject::invokeMethod(latch, [outcome = std::move(outcome)] { outcome->latch.fire(); },
                                  Qt::QueuedConnection);
        work = nullptr; // whatever the work held goes here, off the interface thread
    });
    const WaitEnd end = co_await outcome->latch.wait(limitMs);
    if (end == WaitEnd::TimedOut)
        throw TimeoutError();
    if (end == WaitEnd::OwnerGone)
        throw OwnerGoneError();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<R>) {
        R value = std::move(*outcome->value);
        co_return value;
    }
}

// Lets go of `value` on the worker pool: freeing thousands of records at
// once would hold the interface thread.
template<typename T>
void releaseOnWorker(T value)
{
    if (!Worker::pool())
        return; // let go of here
    auto held = std::make_shared<T>(std::move(value));
    detail::startOnWorker([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace zq
