#include "base/memory_reuse.h"
#include "sanitizer_build.h"

#include <QTest>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <malloc.h> // glibc's: the application is built for Debian

namespace {

constexpr std::size_t kPicture = std::size_t(4) << 20; // a 1280 x 800 page picture

void *written(std::size_t size)
{
    void *block = std::malloc(size);
    if (block)
        std::memset(block, 1, size); // every page in use, as a painted picture
    return block;
}

} // namespace

// The process's allocator keeps a page picture's memory for the next one,
// and still gives back what is far beyond that.
class MemoryReuseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
#if defined(ZQ_OWN_ALLOCATOR)
        QSKIP("the sanitizers bring their own allocator");
#endif
        zq::keepLargeBlocksForReuse();
    }

    // A picture comes from the heap, not a mapping of its own, and the heap
    // keeps its memory once it is freed: the next picture takes it again
    // without the heap growing.
    void aFreedPictureServesTheNext()
    {
        const struct mallinfo2 before = mallinfo2();
        void *first = written(kPicture);
        QVERIFY(first);
        const struct mallinfo2 taken = mallinfo2();
        QCOMPARE(taken.hblkhd, before.hblkhd);
        std::free(first);
        const struct mallinfo2 freed = mallinfo2();
        QCOMPARE(freed.arena, taken.arena);
        QVERIFY(freed.fordblks >= kPicture);
        void *second = written(kPicture);
        QVERIFY(second);
        QCOMPARE(mallinfo2().arena, taken.arena);
        std::free(second);
    }

    // A block too large for the heap is mapped on its own and goes back
    // when freed; free memory at the heap's top beyond what is kept goes
    // back too.
    void whatIsFarBeyondAPictureGoesBack()
    {
        const struct mallinfo2 before = mallinfo2();
        void *huge = written(zq::kOwnMappingFrom);
        QVERIFY(huge);
        QVERIFY(mallinfo2().hblkhd >= before.hblkhd + zq::kOwnMappingFrom);
        std::free(huge);
        QCOMPARE(mallinfo2().hblkhd, before.hblkhd);

        // The list's own block is taken before the pictures: grown while they
        // were allocated, it would lie above them and hold the heap's top.
        std::vector<void *> pictures;
        pictures.reserve(zq::kFreeTopKept / kPicture + 2);
        for (std::size_t held = 0; held < zq::kFreeTopKept + 2 * kPicture; held += kPicture) {
            pictures.push_back(written(kPicture));
            QVERIFY(pictures.back());
        }
        const std::size_t grown = mallinfo2().arena;
        for (auto it = pictures.rbegin(); it != pictures.rend(); ++it)
            std::free(*it);
        const std::size_t kept = mallinfo2().arena;
        QVERIFY2(kept < grown, "the heap kept everything");
        QVERIFY(grown - kept >= 2 * kPicture);
    }
};

QTEST_GUILESS_MAIN(MemoryReuseTest)
#include "memory_reuse_test.moc"
