#include "base/completion.h"

#include "base/async.h"

namespace zq {

void Completion::complete(std::exception_ptr error)
{
    if (m_done)
        return;
    m_done = true;
    m_error = error;
    emit completed();
}

QCoro::Task<void> Completion::wait(std::shared_ptr<Completion> completion)
{
    if (!completion)
        co_return;
    // The waiter holds the completion, so only quitting ends this early.
    while (!completion->isDone())
        co_await waitForSignalOrThrow(completion.get(), &Completion::completed);
}

} // namespace zq
