#include "core/idle_memory_return.h"

#include "base/memory_reuse.h"
#include "base/worker_task.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <chrono>

namespace {

QPointer<IdleMemoryReturn> s_instance;

} // namespace

IdleMemoryReturn *IdleMemoryReturn::install()
{
    if (!s_instance && QCoreApplication::instance())
        s_instance = new IdleMemoryReturn(QCoreApplication::instance());
    return s_instance;
}

IdleMemoryReturn::IdleMemoryReturn(QObject *parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &IdleMemoryReturn::quietFor);
    zq::Worker::setWorkEndedListener([this] { workEnded(); });
}

IdleMemoryReturn::~IdleMemoryReturn()
{
    zq::Worker::setWorkEndedListener({});
    QCoreApplication *app = QCoreApplication::instance();
    if (m_watching && app)
        app->removeEventFilter(this);
}

int IdleMemoryReturn::returns()
{
    if (m_returning.valid())
        m_returning.wait();
    return m_returns;
}

void IdleMemoryReturn::workEnded()
{
    // Input is watched only from the end of the work to the quiet moment.
    if (!m_watching) {
        QCoreApplication::instance()->installEventFilter(this);
        m_watching = true;
    }
    m_quiet.start();
}

bool IdleMemoryReturn::eventFilter(QObject *, QEvent *event)
{
    if (event->isInputEvent())
        m_quiet.start();
    return false;
}

void IdleMemoryReturn::quietFor()
{
    // Work still running, or a return: asked again after another moment.
    const bool returning =
        m_returning.valid() && m_returning.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    if (returning || zq::Worker::isBusy()) {
        m_quiet.start();
        return;
    }
    QCoreApplication::instance()->removeEventFilter(this);
    m_watching = false;
    if (m_returning.valid())
        m_residentAfterReturn = m_returning.get();
    if (zq::heapFreeBytes() < kWorthReturning)
        return;
    const std::size_t resident = zq::residentPrivateBytes();
    if (resident != 0 && resident < m_residentAfterReturn + kWorthReturning)
        return; // the free memory went back already, and is not in use again
    // Tens of milliseconds for hundreds of MB: off the interface thread, and
    // not on the worker pool, whose work is what starts all this. A return
    // still running when the application goes is waited for.
    m_returning = std::async(std::launch::async, [] {
        zq::returnFreeMemory();
        return zq::residentPrivateBytes();
    });
    ++m_returns;
}
