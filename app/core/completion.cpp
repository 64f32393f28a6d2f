/*
 * A one-shot signal that coroutines can await: the first completion counts, later ones are
 * ignored.
 */
#include "core/completion.h"

#include <QCoro/QCoroSignal>

namespace zq {

void Completion::complete(std::exception_ptr error)
{
    if (m_done)
        return;
    // State is set before the signal, so a waiter resumed by it finds isDone() true and leaves its
    // loop.
    m_done = true;
    m_error = error;
    emit completed();
}

QCoro::Task<void> Completion::wait(std::shared_ptr<Completion> completion)
{
    if (!completion)
        co_return;
    while (!completion->isDone())
        co_await qCoro(completion.get(), &Completion::completed);
}

} // namespace zq
