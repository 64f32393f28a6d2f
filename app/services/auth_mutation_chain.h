#pragma once

#include "base/completion.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// Runs changes of the cloud sign-in state (sign-in, sign-out, deletion) one
// after another in the order they were queued. Each change has a guard that is
// asked when its turn comes; a change whose guard says no is skipped. A failed
// change passes its error to its caller and never blocks the next one.
class AuthMutationChain {
public:
    using Guard = std::function<bool()>;

    AuthMutationChain();

    // The action's result, or absent when the guard skipped it. Not a
    // coroutine itself: the place in the chain is taken at the call.
    template<typename R>
    QCoro::Task<std::optional<R>> queue(std::function<QCoro::Task<R>()> action, Guard guard)
    {
        auto previous = m_tail;
        auto done = std::make_shared<zq::Completion>();
        m_tail = done;
        return run<R>(std::move(previous), std::move(done), std::move(action), std::move(guard));
    }

    // As queue() for an action with no result: true when it ran.
    QCoro::Task<bool> queueVoid(std::function<QCoro::Task<void>()> action, Guard guard);

    // Completes when everything queued so far has finished.
    QCoro::Task<void> settled() const { return zq::Completion::wait(m_tail); }

private:
    struct Finish {
        std::shared_ptr<zq::Completion> done;
        ~Finish() { done->complete(); }
    };

    template<typename R>
    static QCoro::Task<std::optional<R>> run(std::shared_ptr<zq::Completion> previous,
                                             std::shared_ptr<zq::Completion> done,
                                             std::function<QCoro::Task<R>()> action, Guard guard)
    {
        const Finish finish{std::move(done)};
        co_await zq::Completion::wait(std::move(previous));
        if (guard && !guard())
            co_return std::nullopt;
        co_return co_await action();
    }

    static QCoro::Task<bool> runVoid(std::shared_ptr<zq::Completion> previous, std::shared_ptr<zq::Completion> done,
                                     std::function<QCoro::Task<void>()> action, Guard guard);

    std::shared_ptr<zq::Completion> m_tail;
};
