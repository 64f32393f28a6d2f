#include "services/update/update_files.h"

#include "test_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <stdio.h>
#include <thread>

// Removing an update folder never reaches through a link, whether the link
// was there at the start or put in place of a folder while it is removed.
class UpdateFilesTest : public QObject {
    Q_OBJECT

    // Swaps what two names stand for in one step.
    static bool exchange(const QByteArray &a, const QByteArray &b)
    {
        return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0;
    }

private slots:
    void removesATreeAndOnlyIt_data()
    {
        QTest::addColumn<QString>("under");   // what stands under the removed name
        QTest::addColumn<bool>("removed");
        QTest::newRow("folder with links inside") << "folder" << true;
        QTest::newRow("link to a folder") << "link" << false;
        QTest::newRow("plain file") << "file" << false;
        QTest::newRow("nothing") << "none" << true;
    }
    void removesATreeAndOnlyIt()
    {
        QFETCH(QString, under);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("victim"));
        TestFiles::write(victim + QStringLiteral("/inner/keep"), "keep");
        const QString stage = dir.filePath(QStringLiteral("stage"));
        if (under == QLatin1String("folder")) {
            TestFiles::write(stage + QStringLiteral("/a/b/c/file"), "x");
            TestFiles::write(stage + QStringLiteral("/top"), "y");
            QVERIFY(QFile::link(victim, stage + QStringLiteral("/a/to-folder")));
            QVERIFY(QFile::link(victim + QStringLiteral("/inner/keep"), stage + QStringLiteral("/a/b/to-file")));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing")), stage + QStringLiteral("/dangling")));
        } else if (under == QLatin1String("link")) {
            QVERIFY(QFile::link(victim, stage));
        } else if (under == QLatin1String("file")) {
            TestFiles::write(stage, "file");
        }
        QCOMPARE(UpdateFiles::removeFolderTree(stage), removed);
        QCOMPARE(UpdateFiles::exists(stage), !removed);
        QCOMPARE(TestFiles::read(victim + QStringLiteral("/inner/keep")), QByteArray("keep"));
    }

    // A link swapped in for the folder, and back, again and again while the
    // folder is removed: whichever the removal meets, the link's target
    // keeps its files.
    void aLinkSwappedInDuringTheRemovalIsNotFollowed()
    {
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("victim"));
        const QString stage = dir.filePath(QStringLiteral("stage"));
        const QString other = dir.filePath(QStringLiteral("other"));
        const QByteArray stageName = QFile::encodeName(stage);
        const QByteArray otherName = QFile::encodeName(other);
        QElapsedTimer clock;
        clock.start();
        int rounds = 0;
        while (rounds < 2000 && clock.elapsed() < 2000) {
            ++rounds;
            for (int i = 0; i < 20; ++i)
                TestFiles::write(victim + QStringLiteral("/keep%1").arg(i), "keep");
            for (const QString &name : {stage, other}) {
                if (UpdateFiles::isRealFolder(name))
                    QVERIFY(QDir(name).removeRecursively());
                else
                    QFile::remove(name);
            }
            TestFiles::write(stage + QStringLiteral("/sub/file"), "x");
            QVERIFY(QFile::link(victim, other));
            if (!exchange(stageName, otherName))
                QSKIP("this file system cannot exchange two names at once");

            std::atomic<bool> stop{false};
            std::atomic<int> swaps{0};
            std::atomic<bool> swapping{true};
            std::thread swapper([&] {
                while (!stop.load(std::memory_order_relaxed) && exchange(stageName, otherName))
                    swaps.fetch_add(1, std::memory_order_relaxed);
                swapping = false;
            });
            // The removal starts once the names are changing hands.
            while (swaps.load(std::memory_order_relaxed) < 2 && swapping.load(std::memory_order_relaxed)) {
            }
            UpdateFiles::removeFolderTree(stage);
            stop = true;
            swapper.join();
            for (int i = 0; i < 20; ++i)
                QVERIFY2(QFile::exists(victim + QStringLiteral("/keep%1").arg(i)),
                         qPrintable(QStringLiteral("a victim file was removed in round %1").arg(rounds)));
        }
    }
};

QTEST_GUILESS_MAIN(UpdateFilesTest)
#include "update_files_test.moc"
