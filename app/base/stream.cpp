/*
 * Defers stream callbacks to the event loop and ends subscriptions, whether cancelled, overwritten
 * or destroyed, through one shared coroutine.
 */
#include "base/stream.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zq {

namespace detail {
void postToEventLoop(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}
} // namespace detail

namespace {
QCoro::Task<void> cancelCore(std::shared_ptr<detail::SubscriptionCore> core)
{
    if (!core || !core->active)
        co_return;
    // Cleared before anything is awaited, so events already queued find the listener inactive and
    // a second cancel returns at once.
    core->active = false;
    core->dropCallbacks();
    const std::function<QCoro::Task<void>()> release = std::move(core->release);
    core->release = nullptr;
    if (!release)
        co_return;
    try {
        co_await release();
    } catch (...) {
        // Letting go of a source never fails outwards.
    }
}
} // namespace

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        if (m_core && m_core->active)
            cancelCore(std::move(m_core));
        m_core = std::move(other.m_core);
    }
    return *this;
}

Subscription::~Subscription()
{
    // Nobody awaits this task: QCoro starts coroutines eagerly, so delivery has stopped on return
    // while the release may still run.
    if (m_core && m_core->active)
        cancelCore(std::move(m_core));
}

QCoro::Task<void> Subscription::cancel() { return cancelCore(std::move(m_core)); }

} // namespace zq
