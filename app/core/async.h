#pragma once

#include <QCoro/QCoroTask>
#include <QCoro/QCoroSignal>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Thrown by withTimeoutOrThrow when the wait ran out.
class TimeoutError : public std::runtime_error {
public:
    TimeoutError() : std::runtime_error("timeout") {}
};

namespace zq {

// Resumes after ms milliseconds on the event loop.
QCoro::Task<void> delay(int ms);

namespace detail {
class Latch : public QObject {
    Q_OBJECT
public:
    bool fired = false;
    bool timedOut = false;
    void fire(bool byTimeout)
    {
        if (fired)
            return;
        fired = true;
        timedOut = byTimeout;
        emit done();
    }
signals:
    void done();
};

template<typename T>
struct TimeoutState {
    Latch latch;
    std::optional<T> value;
    std::exception_ptr error;
};
template<>
struct TimeoutState<void> {
    Latch latch;
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<void> runInto(QCoro::Task<T> task, std::shared_ptr<TimeoutState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->latch.fire(false);
}

template<typename T>
QCoro::Task<std::shared_ptr<TimeoutState<T>>> race(QCoro::Task<T> task, int ms)
{
    auto state = std::make_shared<TimeoutState<T>>();
    runInto<T>(std::move(task), state); // eager: runs until its first wait
    if (!state->latch.fired) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &state->latch, [s = state.get()] { s->latch.fire(true); });
        timer.start(ms);
        co_await qCoro(&state->latch, &Latch::done);
    }
    co_return state;
}
} // namespace detail

// Waits at most ms for the task. The wait ends at the limit; the work itself
// goes on in the background. Errors of the task are rethrown.
// For a value: nullopt on timeout. For void: false on timeout.
template<typename T>
auto withTimeout(QCoro::Task<T> task, int ms)
    -> QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>>
{
    auto state = co_await detail::race<T>(std::move(task), ms);
    if (state->latch.timedOut) {
        if constexpr (std::is_void_v<T>)
            co_return false;
        else
            co_return std::nullopt;
    }
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (std::is_void_v<T>)
        co_return true;
    else
        co_return std::move(state->value);
}

// As withTimeout, but a passed limit throws TimeoutError.
template<typename T>
QCoro::Task<T> withTimeoutOrThrow(QCoro::Task<T> task, int ms)
{
    auto state = co_await detail::race<T>(std::move(task), ms);
    if (state->latch.timedOut)
        throw TimeoutError();
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*state->value);
}

// Runs queued jobs one after another, in the order they were queued.
class SerialQueue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Not a coroutine itself: GCC 12 destroys a temporary converted into a
    // coroutine's by-value parameter twice, so the job is made a named
    // std::function here and moved into the coroutine.
    template<typename T, typename Job>
    QCoro::Task<T> run(Job &&job)
    {
        std::function<QCoro::Task<T>()> fn(std::forward<Job>(job));
        return runJob<T>(std::move(fn));
    }

    bool busy() const { return m_busy; }

signals:
    void released();

private:
    template<typename T>
    QCoro::Task<T> runJob(std::function<QCoro::Task<T>()> job)
    {
        co_await acquire();
        struct Release {
            SerialQueue *q;
            ~Release() { q->release(); }
        } release{this};
        if constexpr (std::is_void_v<T>)
            co_await job();
        else
            co_return co_await job();
    }

    QCoro::Task<void> acquire();
    void release();

    bool m_busy = false;
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
};

} // namespace zq
