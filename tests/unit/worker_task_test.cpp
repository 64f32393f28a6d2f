#include "base/async.h"
#include "base/worker_task.h"
#include "coro_test.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

// Work handed to the worker pool: where it runs, what comes back, and what
// happens when nobody waits for it any more.
class WorkerTaskTest : public QObject {
    Q_OBJECT

private slots:
    // The work runs on another thread; the caller resumes on its own, with
    // the value or the work's error.
    void resultsAndErrorsComeBackToTheCallingThread()
    {
        QThread *caller = QThread::currentThread();
        std::function<QThread *()> where = [] { return QThread::currentThread(); };
        QThread *ranOn = awaitTask(zq::onWorker(std::move(where), 5000));
        QVERIFY(ranOn != nullptr);
        QVERIFY(ranOn != caller);

        std::function<int()> failing = []() -> int { throw std::runtime_error("rusak"); };
        const std::exception_ptr error = awaitFailure(zq::onWorker(std::move(failing), 5000));
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const std::runtime_error &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("rusak"));
        }
    }

#ifdef Q_OS_LINUX
    // Sharing one core, the interface thread comes first: the work runs at a
    // lower priority, every time, and the calling thread keeps its own.
    void workGivesWayToTheInterfaceThread()
    {
        const int callerNiceness = getpriority(PRIO_PROCESS, id_t(gettid()));
        for (int round = 0; round < 3; ++round) {
            std::function<int()> niceness = [] { return getpriority(PRIO_PROCESS, id_t(gettid())); };
            const int worker = awaitTask(zq::onWorker(std::move(niceness), 5000));
            QVERIFY(worker > callerNiceness || callerNiceness == 19); // 19: none lower
        }
        QCOMPARE(getpriority(PRIO_PROCESS, id_t(gettid())), callerNiceness);
    }
#endif

    // A wait that ends first (its limit, or every wait ended when quitting)
    // throws; the work runs to its end and its result is dropped without
    // touching the caller. Waiting for the pool to be idle then succeeds.
    void aWaitEndedEarlyLeavesTheWorkToFinishAlone_data()
    {
        QTest::addColumn<bool>("endAllWaits");
        QTest::newRow("limit passed") << false;
        QTest::newRow("every wait ended") << true;
    }
    void aWaitEndedEarlyLeavesTheWorkToFinishAlone()
    {
        QFETCH(bool, endAllWaits);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::function<std::shared_ptr<int>()> slow = [finished] {
            QThread::msleep(150);
            finished->store(true);
            return std::make_shared<int>(7);
        };
        QCoro::Task<std::shared_ptr<int>> task = zq::onWorker(std::move(slow), endAllWaits ? 5000 : 20);
        if (endAllWaits)
            QTimer::singleShot(10, [] { zq::endAllWaits(); });
        const std::exception_ptr error = awaitFailure(std::move(task));
        QVERIFY(error);
        bool timedOut = false;
        bool ownerGone = false;
        try {
            std::rethrow_exception(error);
        } catch (const TimeoutError &) {
            timedOut = true;
        } catch (const OwnerGoneError &) {
            ownerGone = true;
        }
        QCOMPARE(timedOut, !endAllWaits);
        QCOMPARE(ownerGone, endAllWaits);
        QVERIFY(zq::Worker::waitForIdle(5000));
        QVERIFY(finished->load());
        // The dropped result's hand-back is delivered and let go of here.
        QCoreApplication::processEvents();
    }

    // What is handed over to be let go of goes on another thread.
    void releasedValuesAreLetGoOfOnTheWorker()
    {
        struct Tracker {
            std::shared_ptr<std::atomic<QThread *>> endedOn;
            ~Tracker()
            {
                if (endedOn)
                    endedOn->store(QThread::currentThread());
            }
        };
        auto endedOn = std::make_shared<std::atomic<QThread *>>(nullptr);
        Tracker tracker{endedOn};
        zq::releaseOnWorker(std::move(tracker));
        QVERIFY(zq::Worker::waitForIdle(5000));
        QVERIFY(endedOn->load() != nullptr);
        QVERIFY(endedOn->load() != QThread::currentThread());
    }
};

QTEST_MAIN(WorkerTaskTest)
#include "worker_task_test.moc"
