#pragma once

#include <QCoro/QCoroTask>
#include <QCoro/QCoroSignal>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// Thrown when a wait ran past its limit (withTimeoutOrThrow, waitForSignalOrThrow,
// page evaluations).
class TimeoutError : public std::runtime_error {
public:
    TimeoutError() : std::runtime_error("timeout") {}
};

// Thrown when a wait ended because what it waited on, or the object it belongs
// to, was destroyed, or because every wait was ended (quitting, test teardown).
class OwnerGoneError : public std::runtime_error {
public:
    OwnerGoneError() : std::runtime_error("owner destroyed") {}
};

namespace zq {

// How waits end
// -------------
// Every wait made through this header ends, whichever comes first, when:
//   - what it waits for happens (a signal, a latch, the awaited work);
//   - its own limit passes (limitMs; kNoLimit only where the owner is sure to
//     go away, e.g. a dialog result owned by the dialog);
//   - the sender or the owner it was given is destroyed;
//   - endAllWaits() runs (the application calls it while quitting, the test
//     environment when it is torn down).
// So no coroutine stays suspended for ever holding its frame. Wait on signals
// only through waitForSignal / Latch::wait, and sleep with delay(ms, owner),
// never with a bare `co_await qCoro(obj, &Signal)`, a QTimer or a reply
// awaited through QCoro: those never resume once their object is destroyed,
// and are not ended when quitting.
//
// The owner is the object whose end makes the answer useless: the page for a
// script answer, the view for a cookie read, the widget that will show the
// result. Completions handed between two sides go through a shared Latch.
//
// The waiting coroutine is resumed on a later turn of the event loop, never
// inside the emitter or a destructor; endAllWaits() resumes every waiter before
// it returns. After any wait, re-check QPointer guards before touching members.
//
// GCC 12 pitfall: a coroutine that co_returns from an if or switch whose whole
// condition is a co_await (`if (!co_await t) co_return;`,
// `switch (co_await t)`) resumed into a destroyed frame once the awaited task
// had really suspended. Bind the awaited value to a named variable first.

inline constexpr int kNoLimit = -1;

enum class WaitEnd {
    Signalled, // the signal came (or the latch had fired)
    TimedOut,  // limitMs passed
    OwnerGone, // sender or owner destroyed, or endAllWaits()
};

// Ends every wait of this header that is still pending; waits made afterwards
// are not affected. Call while the application object is still alive.
void endAllWaits();

// Resumes after ms milliseconds on the event loop. Throws OwnerGoneError when
// owner (if given) is destroyed or endAllWaits() runs first.
QCoro::Task<void> delay(int ms, const QObject *owner = nullptr);

namespace detail {

// The state of one wait: the first of signal, limit, destruction wins.
class WaitCore : public QObject {
    Q_OBJECT
public:
    explicit WaitCore(int limitMs);
    ~WaitCore() override;

    // The destruction of object ends the wait with OwnerGone.
    void watch(const QObject *object);
    void signalled() { end(WaitEnd::Signalled); }
    void start(std::coroutine_handle<> waiter);
    WaitEnd result() const { return m_end.value_or(WaitEnd::OwnerGone); }

private:
    void end(WaitEnd how);
    void queueResume();
    void resumeNow();

    int m_limitMs;
    std::optional<WaitEnd> m_end;
    std::coroutine_handle<> m_waiter;
    bool m_resumed = false;
    QTimer m_timer;
    QMetaObject::Connection m_anchor;
};

struct WaitAwaiter {
    std::unique_ptr<WaitCore> core;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) { core->start(waiter); }
    WaitEnd await_resume() const { return core->result(); }
};

} // namespace detail

// Waits for `signal` of `sender`, at most limitMs (kNoLimit: no limit of its
// own), ending early when sender or owner is destroyed. Read any value the
// signal carries from the sender afterwards.
template<typename Sender, typename Signal>
QCoro::Task<WaitEnd> waitForSignal(Sender *sender, Signal signal, int limitMs = kNoLimit,
                                   const QObject *owner = nullptr)
{
    if (!sender)
        co_return WaitEnd::OwnerGone;
    detail::WaitAwaiter awaiter{std::make_unique<detail::WaitCore>(limitMs)};
    detail::WaitCore *core = awaiter.core.get();
    QObject::connect(sender, signal, core, [core] { core->signalled(); }, Qt::DirectConnection);
    core->watch(sender);
    if (owner)
        core->watch(owner);
    co_return co_await std::move(awaiter);
}

// As waitForSignal, but throws TimeoutError past the limit and OwnerGoneError
// when sender or owner went away.
template<typename Sender, typename Signal>
QCoro::Task<void> waitForSignalOrThrow(Sender *sender, Signal signal, int limitMs = kNoLimit,
                                       const QObject *owner = nullptr)
{
    const WaitEnd end = co_await waitForSignal(sender, signal, limitMs, owner);
    if (end == WaitEnd::TimedOut)
        throw TimeoutError();
    if (end == WaitEnd::OwnerGone)
        throw OwnerGoneError();
}

// A one-shot completion: fire() once, any number of waiters. Share it (e.g.
// through a shared_ptr) between the side that completes and the side that
// waits, so neither holds a dangling pointer.
class Latch : public QObject {
    Q_OBJECT
public:
    bool fired = false;
    void fire()
    {
        if (fired)
            return;
        fired = true;
        emit done();
    }
    // Signalled at once when already fired; otherwise as waitForSignal on done().
    QCoro::Task<WaitEnd> wait(int limitMs = kNoLimit, const QObject *owner = nullptr);

signals:
    void done();
};

namespace detail {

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
    state->latch.fire();
}

// Null when the limit passed first. Throws OwnerGoneError after endAllWaits().
template<typename T>
QCoro::Task<std::shared_ptr<TimeoutState<T>>> race(QCoro::Task<T> task, int ms)
{
    auto state = std::make_shared<TimeoutState<T>>();
    runInto<T>(std::move(task), state); // eager: runs until its first wait
    const WaitEnd end = co_await state->latch.wait(std::max(0, ms));
    if (state->latch.fired)
        co_return state;
    if (end == WaitEnd::OwnerGone)
        throw OwnerGoneError();
    co_return std::shared_ptr<TimeoutState<T>>();
}
} // namespace detail

// Waits at most ms for the task. The wait ends at the limit; the work itself
// goes on in the background, and ends by its own waits' limits and owners.
// Errors of the task are rethrown. For a value: nullopt on timeout. For void:
// false on timeout.
template<typename T>
auto withTimeout(QCoro::Task<T> task, int ms)
    -> QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>>
{
    auto state = co_await detail::race<T>(std::move(task), ms);
    if (!state) {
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
    if (!state)
        throw TimeoutError();
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*state->value);
}

// Runs queued jobs one after another, in the order they were queued. Jobs
// still queued when the queue is destroyed end with OwnerGoneError.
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
        // The queue may be gone by the time the job ends.
        struct Release {
            QPointer<SerialQueue> q;
            ~Release()
            {
                if (q)
                    q->release();
            }
        } release{this};
        if constexpr (std::is_void_v<T>)
            co_await job();
        else
            co_return co_await job();
    }

    QCoro::Task<void> acquire();
    void release();
    // A waiter that left its place in line: later tickets must not wait for it.
    void abandon(quint64 ticket);
    void skipAbandoned();

    bool m_busy = false;
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
    QSet<quint64> m_abandoned;
};

} // namespace zq
