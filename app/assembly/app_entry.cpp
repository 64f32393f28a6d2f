#include "assembly/app_entry.h"

#include "base/async.h"
#include "base/memory_reuse.h"
#include "base/worker_task.h"
#include "core/idle_memory_return.h"
#include "platform/native_services.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Work handed to the worker pool is at most a second or so of reading or
// writing a list; the pool, owned by the application object, still waits
// for anything longer when it goes.
constexpr int kWorkerQuitLimitMs = 3000;

// Delivers what the loop would have: resumes queued by ended waits, then
// deleteLater() calls. A few rounds, as each may queue the next.
void drainEvents()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

QCoro::Task<void> zarqelinMain(AppFrame *frame, StartupLimits limits)
{
    zq::keepLargeBlocksForReuse();
    // What large work leaves free goes back once the interface is idle.
    IdleMemoryReturn::install();
    co_await Startup::run(frame, limits);
}

void zarqelinShutdown()
{
    drainEvents();
    zq::endAllWaits();
    drainEvents();
    zq::Worker::waitForIdle(kWorkerQuitLimitMs);
    drainEvents();
    NativeServices::reset();
    // Waits begun while the services went.
    drainEvents();
    zq::endAllWaits();
    drainEvents();
}
