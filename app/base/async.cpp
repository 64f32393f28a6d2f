#include "base/async.h"

#include <QPointer>

namespace zq {

namespace {

// Every pending wait watches the current anchor; deleting it ends them all.
QPointer<QObject> &anchorSlot()
{
    static QPointer<QObject> anchor;
    return anchor;
}

QObject *waitAnchor()
{
    QPointer<QObject> &anchor = anchorSlot();
    if (!anchor)
        anchor = new QObject;
    return anchor;
}

} // namespace

void endAllWaits()
{
    QPointer<QObject> &slot = anchorSlot();
    QObject *anchor = slot.data();
    slot = nullptr; // waits made while these end get a fresh anchor
    delete anchor;
}

namespace detail {

WaitCore::WaitCore(int limitMs) : m_limitMs(limitMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { end(WaitEnd::TimedOut); });
}

WaitCore::~WaitCore() = default;

void WaitCore::watch(const QObject *object)
{
    connect(object, &QObject::destroyed, this, [this] { end(WaitEnd::OwnerGone); }, Qt::DirectConnection);
}

void WaitCore::start(std::coroutine_handle<> waiter)
{
    m_waiter = waiter;
    // The anchor stays watched until the waiter runs again: a resume still
    // queued when every wait is ended happens at once.
    m_anchor = connect(waitAnchor(), &QObject::destroyed, this, [this] {
        if (!m_end)
            m_end = WaitEnd::OwnerGone;
        resumeNow();
    }, Qt::DirectConnection);
    if (m_end)
        queueResume();
    else if (m_limitMs >= 0)
        m_timer.start(m_limitMs);
}

void WaitCore::end(WaitEnd how)
{
    if (m_end)
        return;
    m_end = how;
    m_timer.stop();
    if (m_waiter)
        queueResume(); // else start() does once the waiter is suspended
}

void WaitCore::queueResume()
{
    // Not from inside the emitter or the destructor that ended the wait.
    QMetaObject::invokeMethod(this, [this] { resumeNow(); }, Qt::QueuedConnection);
}

void WaitCore::resumeNow()
{
    if (m_resumed || !m_waiter)
        return;
    m_resumed = true;
    disconnect(m_anchor);
    m_waiter.resume(); // may destroy this object
}

} // namespace detail

QCoro::Task<WaitEnd> Latch::wait(int limitMs, const QObject *owner)
{
    if (fired)
        co_return WaitEnd::Signalled;
    co_return co_await waitForSignal(this, &Latch::done, limitMs, owner);
}

QCoro::Task<void> delay(int ms, const QObject *owner)
{
    detail::WaitAwaiter awaiter{std::make_unique<detail::WaitCore>(std::max(0, ms))};
    if (owner)
        awaiter.core->watch(owner);
    const WaitEnd end = co_await std::move(awaiter);
    if (end == WaitEnd::OwnerGone)
        throw OwnerGoneError();
}

QCoro::Task<void> SerialQueue::acquire()
{
    const quint64 ticket = m_nextTicket++;
    while (m_busy || ticket != m_serving) {
        QPointer<SerialQueue> self(this);
        const WaitEnd end = co_await waitForSignal(this, &SerialQueue::released);
        if (end != WaitEnd::Signalled) {
            if (self)
                self->abandon(ticket);
            throw OwnerGoneError();
        }
    }
    m_busy = true;
}

void SerialQueue::release()
{
    m_busy = false;
    ++m_serving;
    skipAbandoned();
    emit released();
}

void SerialQueue::abandon(quint64 ticket)
{
    m_abandoned.insert(ticket);
    if (m_busy)
        return;
    skipAbandoned();
    emit released();
}

void SerialQueue::skipAbandoned()
{
    while (m_abandoned.remove(m_serving))
        ++m_serving;
}

} // namespace zq
