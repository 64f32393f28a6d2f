#include "base/memory_reuse.h"
#include "base/worker_task.h"
#include "core/idle_memory_return.h"
#include "coro_test.h"
#include "sanitizer_build.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPicture = std::size_t(4) << 20; // a 1280 x 800 page picture
constexpr int kQuietMs = 150;
constexpr int kLimitMs = 10000;

// A block of the heap, every page written, as a painted picture or a long
// list's records.
struct Block {
    void *at = nullptr;
    std::size_t size = 0;
};

Block written(std::size_t size)
{
    Block block{std::malloc(size), size};
    if (block.at)
        std::memset(block.at, 1, size);
    return block;
}

// The share (0 to 1) of the whole pages inside freed blocks that the system
// still backs: their memory stays mapped in the heap, kept or given back.
double residentShare(const std::vector<Block> &blocks)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    std::size_t pages = 0;
    std::size_t resident = 0;
    for (const Block &block : blocks) {
        const std::uintptr_t begin = (std::uintptr_t(block.at) + page - 1) / page * page;
        const std::uintptr_t end = (std::uintptr_t(block.at) + block.size) / page * page;
        if (end <= begin)
            continue;
        std::vector<unsigned char> state((end - begin) / page);
        if (mincore(reinterpret_cast<void *>(begin), end - begin, state.data()) != 0)
            return -1;
        pages += state.size();
        for (unsigned char s : state)
            resident += s & 1;
    }
    return pages ? double(resident) / double(pages) : -1;
}

// Runs the event loop for ms.
void idleFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

// Work on the worker pool that lets go of `blocks` there, as a long list's
// records are let go of.
void releaseOnWorker(const std::vector<Block> &blocks)
{
    std::function<void()> release = [blocks] {
        for (const Block &block : blocks)
            std::free(block.at);
    };
    awaitTask(zq::onWorker<void>(std::move(release), kLimitMs), kLimitMs);
}

} // namespace

// Large work leaves free memory behind that the heap keeps for reuse; once
// the work is over and the interface quiet, the memory goes back to the
// system. Page pictures freed without large work stay kept for the next.
class IdleMemoryReturnTest : public QObject {
    Q_OBJECT

    IdleMemoryReturn *m_return = nullptr;
    // Blocks above the freed ones hold the heap's top, so those stay in the
    // heap, kept or given back, whatever the heap lets go at its top.
    std::vector<Block> m_tops;

    // Blocks written, with the heap's top held above them.
    std::vector<Block> writtenBlocks(std::size_t count, std::size_t size)
    {
        std::vector<Block> blocks;
        blocks.reserve(count);
        std::uintptr_t end = 0;
        for (std::size_t i = 0; i < count; ++i) {
            blocks.push_back(written(size));
            end = std::max(end, std::uintptr_t(blocks.back().at) + size);
        }
        // A small block may come from a hole below them: taken until one
        // lies above.
        for (int i = 0; i < 256; ++i) {
            m_tops.push_back(written(64 << 10));
            if (std::uintptr_t(m_tops.back().at) > end)
                break;
        }
        return blocks;
    }

    // 20,000 notes' worth of records let go of on the worker pool: 96 MB.
    std::vector<Block> largeWork()
    {
        std::vector<Block> records = writtenBlocks(24, kPicture);
        releaseOnWorker(records);
        return records;
    }

private slots:
    void initTestCase()
    {
#if defined(ZQ_OWN_ALLOCATOR)
        QSKIP("the sanitizers bring their own allocator");
#endif
        zq::keepLargeBlocksForReuse();
        m_return = IdleMemoryReturn::install();
        QVERIFY(m_return);
        m_return->setQuietMsForTests(kQuietMs);
    }
    void cleanupTestCase()
    {
        for (const Block &top : m_tops)
            std::free(top.at);
    }

    // After large work the freed memory is still there for a moment, then
    // goes back once the interface has had no input for that moment.
    void largeWorkGivesItsMemoryBackOnceQuiet()
    {
        const int before = m_return->returns();
        const std::vector<Block> records = largeWork();
        QVERIFY(residentShare(records) > 0.9);
        QTRY_VERIFY_WITH_TIMEOUT(m_return->returns() > before, kLimitMs);
        QVERIFY2(residentShare(records) < 0.1, qPrintable(QString::number(residentShare(records))));
    }

    // Input after the work puts the return off until it stops.
    void inputPutsItOff()
    {
        const int before = m_return->returns();
        const std::vector<Block> records = largeWork();
        QObject target;
        QElapsedTimer typing;
        typing.start();
        while (typing.elapsed() < 4 * kQuietMs) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(&target, &key);
            idleFor(kQuietMs / 3);
        }
        QCOMPARE(m_return->returns(), before);
        QVERIFY(residentShare(records) > 0.9);
        QTRY_VERIFY_WITH_TIMEOUT(m_return->returns() > before, kLimitMs);
        QVERIFY(residentShare(records) < 0.1);
    }

    // A page picture freed by a switch stays kept for the next one: with no
    // work at all, with small work once large work's memory went back, and
    // with small work while what the process grew by is in use, not free.
    void pagePicturesStayKept_data()
    {
        QTest::addColumn<bool>("smallWork");
        QTest::addColumn<int>("inUseMb");
        QTest::newRow("no work") << false << 0;
        QTest::newRow("small work after a return") << true << 0;
        QTest::newRow("small work, the growth in use") << true << 96;
    }
    void pagePicturesStayKept()
    {
        QFETCH(bool, smallWork);
        QFETCH(int, inUseMb);
        const int before = m_return->returns();
        largeWork();
        QTRY_VERIFY_WITH_TIMEOUT(m_return->returns() > before, kLimitMs);

        const std::vector<Block> inUse = writtenBlocks(std::size_t(inUseMb) / 4, kPicture);
        const std::vector<Block> pictures = writtenBlocks(3, kPicture);
        if (smallWork)
            releaseOnWorker(pictures);
        else
            for (const Block &picture : pictures)
                std::free(picture.at);
        idleFor(4 * kQuietMs);
        QCOMPARE(m_return->returns(), before + 1);
        QVERIFY(residentShare(pictures) > 0.9);
        for (const Block &block : inUse)
            std::free(block.at);
    }
};

QTEST_MAIN(IdleMemoryReturnTest)
#include "idle_memory_return_test.moc"
