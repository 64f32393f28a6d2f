#include "test_paths.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

namespace {
constexpr int kRounds = 3;
constexpr int kMaxSavesBeforeKill = 40;
constexpr int kOutputWaitMs = 20000;

QStringList completeLines(QByteArray &buffer)
{
    QStringList lines;
    qsizetype end;
    while ((end = buffer.indexOf('\n')) >= 0) {
        lines << QString::fromUtf8(buffer.left(end));
        buffer.remove(0, end + 1);
    }
    return lines;
}
} // namespace

class NotesDurabilityTest : public QObject {
    Q_OBJECT

private slots:
    // A note whose save has returned is on disk, whenever the process dies.
    void everySavedNoteSurvivesAKill()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString database = dir.filePath(QStringLiteral("preferences.sqlite"));
        QStringList printed;
        QRandomGenerator random(QRandomGenerator::global()->generate());

        for (int round = 0; round < kRounds; ++round) {
            QProcess child;
            child.start(TestPaths::siblingProgram(QStringLiteral("notes_save_child")),
                        {QStringLiteral("save"), database, QStringLiteral("r%1_").arg(round)});
            QVERIFY(child.waitForStarted(kOutputWaitMs));
            const int killAfter = 1 + int(random.bounded(kMaxSavesBeforeKill));
            QByteArray buffer;
            int seen = 0;
            while (seen < killAfter) {
                QVERIFY2(child.waitForReadyRead(kOutputWaitMs), "the child stopped saving");
                buffer += child.readAllStandardOutput();
                const QStringList lines = completeLines(buffer);
                printed += lines;
                seen += int(lines.size());
            }
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(kOutputWaitMs));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            buffer += child.readAllStandardOutput();
            printed += completeLines(buffer); // what it printed before dying counts too
        }

        QProcess lister;
        lister.start(TestPaths::siblingProgram(QStringLiteral("notes_save_child")), {QStringLiteral("list"), database});
        QVERIFY(lister.waitForFinished(kOutputWaitMs));
        QCOMPARE(lister.exitCode(), 0);
        QByteArray listed = lister.readAllStandardOutput();
        const QStringList stored = completeLines(listed);
        const QSet<QString> storedSet(stored.cbegin(), stored.cend());
        QVERIFY(printed.size() >= kRounds);
        for (const QString &id : printed)
            QVERIFY2(storedSet.contains(id), qPrintable(id + QStringLiteral(" was saved but is gone")));
        // Newest first, and nothing twice.
        QCOMPARE(storedSet.size(), stored.size());
        QCOMPARE(stored.first().left(3), QStringLiteral("r%1_").arg(kRounds - 1));
    }
};

QTEST_GUILESS_MAIN(NotesDurabilityTest)
#include "notes_durability_test.moc"
