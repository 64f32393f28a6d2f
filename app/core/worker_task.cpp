#include "core/worker_task.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zq {

namespace {

QPointer<QThreadPool> s_workerPool;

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
    workers->start(std::move(job));
}

} // namespace detail

} // namespace zq
