#include "core/worker_task.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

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
