#include "core/async.h"

#include <QCoro/QCoroTimer>

namespace zq {

QCoro::Task<void> delay(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::max(0, ms));
    co_await timer;
}

QCoro::Task<void> SerialQueue::acquire()
{
    const quint64 ticket = m_nextTicket++;
    while (m_busy || ticket != m_serving)
        co_await qCoro(this, &SerialQueue::released);
    m_busy = true;
}

void SerialQueue::release()
{
    m_busy = false;
    ++m_serving;
    emit released();
}

} // namespace zq
