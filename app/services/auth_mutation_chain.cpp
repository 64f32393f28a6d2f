/*
 * Serialises actions by making each wait for the completion its predecessor leaves in m_tail.
 */
#include "services/auth_mutation_chain.h"

// Starts completed, so the first action has nothing to wait for.
AuthMutationChain::AuthMutationChain() : m_tail(std::make_shared<zq::Completion>()) { m_tail->complete(); }

QCoro::Task<bool> AuthMutationChain::queueVoid(std::function<QCoro::Task<void>()> action, Guard guard)
{
    auto previous = m_tail;
    auto done = std::make_shared<zq::Completion>();
    m_tail = done;
    return runVoid(std::move(previous), std::move(done), std::move(action), std::move(guard));
}

QCoro::Task<bool> AuthMutationChain::runVoid(std::shared_ptr<zq::Completion> previous,
                                             std::shared_ptr<zq::Completion> done,
                                             std::function<QCoro::Task<void>()> action, Guard guard)
{
    // Its destructor completes this link on success, skip or exception, so the next action is
    // released in each case.
    const Finish finish{std::move(done)};
    co_await zq::Completion::wait(std::move(previous));
    if (guard && !guard())
        co_return false;
    co_await action();
    co_return true;
}
