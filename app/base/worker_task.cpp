#include "base/worker_task.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

#include <functional>
#include <utility>

namespace zq {

namespace {

QPointer<QThreadPool> s_workerPool;
// Used on the interface thread only.
std::function<void()> s_workEnded;

// The worker's threads give way to the interface thread when both want one
// core: at equal priority the scheduler lets a long decode run for a whole
// time slice (over ten milliseconds) while the window waits for its turn.
// Only the calling thread's own niceness changes (Linux keeps one per
// thread); the work still runs at full speed on an idle core.
void giveWayToInterface()
{
#ifdef Q_OS_LINUX
    // About a tenth of the interface thread's share while both run; all of
    // the core once the interface thread waits.
    constexpr int kLowerBy = 10;
    constexpr int kLowestNiceness = 19;
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const id_t self = id_t(gettid());
    errno = 0;
    const int niceness = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, std::min(niceness + kLowerBy, kLowestNiceness));
#endif
}

} // namespace

QThreadPool *Worker::pool()
{
    if (!s_workerPool) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        // Its own threads, so long work never queues behind (or ahead of)
        // anything else on the global pool. Two: a release may run beside
        // the next decode.
        s_workerPool = new QThreadPool(app);
        s_workerPool->setMaxThreadCount(2);
        s_workerPool->setObjectName(QStringLiteral("zq-worker"));
    }
    return s_workerPool;
}

bool Worker::waitForIdle(int limitMs)
{
    return !s_workerPool || s_workerPool->waitForDone(limitMs);
}

void Worker::setWorkEndedListener(std::function<void()> listener)
{
    s_workEnded = std::move(listener);
}

bool Worker::isBusy()
{
    return s_workerPool && s_workerPool->activeThreadCount() > 0;
}

void Worker::foldFreedMemory()
{
#ifdef __GLIBC__
    // glibc folds the main heap's freed blocks at the start of every
    // mallopt call; this parameter has had no effect since glibc 2.34 (3 was
    // its default before), so nothing about the allocator changes. Unlike
    // malloc_trim, no memory goes back to the system only to be taken again.
    mallopt(M_CHECK_ACTION, 3);
#endif
}

namespace detail {

void startOnWorker(std::function<void()> job)
{
    QThreadPool *workers = Worker::pool();
    if (!workers) {
        job();
        return;
    }
    workers->start([workers, job = std::move(job)]() mutable {
        giveWayToInterface();
        job();
        job = nullptr; // what the work held is let go of before it counts as ended
        // The pool lives on the interface thread and outlasts its work; a
        // call still queued when it goes is dropped with it.
        QMetaObject::invokeMethod(
            workers,
            [] {
                if (s_workEnded)
                    s_workEnded();
            },
            Qt::QueuedConnection);
    });
}

} // namespace detail

} // namespace zq
