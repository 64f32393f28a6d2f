#pragma once

#include "base/async.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// Tells the callers waiting on one load that it has ended.
class LoadLatch : public QObject {
    Q_OBJECT
public:
    bool done() const { return m_done; }
    void finish()
    {
        m_done = true;
        emit finished();
    }
signals:
    void finished();

private:
    bool m_done = false;
};

// One load that any number of callers wait on: the first caller starts it,
// the others wait for its value or its error.
template<typename T>
class SharedLoad {
public:
    // Runs work at once; its value or error is kept for every waiter.
    // onEnd runs before any waiter resumes (the owner forgets or keeps the load there).
    template<typename Work, typename OnEnd>
    static std::shared_ptr<SharedLoad> start(Work work, OnEnd onEnd)
    {
        auto load = std::shared_ptr<SharedLoad>(new SharedLoad);
        std::function<QCoro::Task<T>()> named(std::move(work));
        std::function<void(const SharedLoad &)> end(std::move(onEnd));
        run(load, std::move(named), std::move(end));
        return load;
    }

    bool done() const { return m_latch.done(); }

    // Waits for the load (unless it has ended already) and gives its value,
    // or throws its error.
    static QCoro::Task<T> wait(std::shared_ptr<SharedLoad> load)
    {
        // The waiter holds the load, so only quitting ends this early
        // (OwnerGoneError).
        if (!load->m_latch.done())
            co_await zq::waitForSignalOrThrow(&load->m_latch, &LoadLatch::finished);
        if (load->m_error)
            std::rethrow_exception(load->m_error);
        // A copy, named: QCoro 0.8 moves from an lvalue that is co_returned.
        T value = *load->m_value;
        co_return value;
    }

    const std::optional<T> &value() const { return m_value; }
    bool failed() const { return bool(m_error); }

private:
    SharedLoad() = default;

    static QCoro::Task<void> run(std::shared_ptr<SharedLoad> load, std::function<QCoro::Task<T>()> work,
                                 std::function<void(const SharedLoad &)> onEnd)
    {
        try {
            load->m_value.emplace(co_await work());
        } catch (...) {
            load->m_error = std::current_exception();
        }
        onEnd(*load);
        load->m_latch.finish();
    }

    LoadLatch m_latch;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};
