#include "sqlite_preferences_store.h"
#include "sqlite_store_writer.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The longest the log may be while saves follow each other, whether of
// a 26 kB note or of a list of 750 kB (which filled a disk of 12 MB once):
// the length at which the writes wait for it to be folded back, and one
// save of the list.
constexpr qint64 kLogBound = qint64(4) << 20;
static_assert(qint64(SqliteStoreWriter::kHoldWritesAtPages) * (4096 + 24) + (qint64(800) << 10) < kLogBound);

// Runs the event loop until a write is answered, and gives its answer; false
// after the store's own limit for a write.
bool finish(QCoro::Task<bool> write)
{
    QEventLoop loop;
    std::optional<bool> answer;
    write.then([&](bool ok) {
        answer = ok;
        loop.quit();
    });
    if (!answer) {
        QTimer::singleShot(SqlitePreferencesStore::kWriteLimitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return answer.value_or(false);
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// The store's table on a connection of the test's own, with the store's
// journal settings, for a writer that has no second connection to fold on.
sqlite3 *openAsTheStore(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK
        || sqlite3_exec(db,
                        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA secure_delete=FAST; "
                        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value TEXT NOT NULL)",
                        nullptr, nullptr, nullptr)
            != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

} // namespace

class SqliteStoreWriterTest : public QObject {
    Q_OBJECT
private slots:
    // A long note saved and deleted over and over for seconds, the list
    // written whole each time: the log stays short throughout, whether each
    // save waits for the one before or they queue far ahead of the disk,
    // and when the writer has no second connection to fold the log on.
    void aBurstOfSavesKeepsTheLogShort_data()
    {
        QTest::addColumn<int>("noteKb");
        QTest::addColumn<int>("inFlight");
        QTest::addColumn<bool>("foldConnection");
        QTest::newRow("26 kB, one save at a time") << 26 << 1 << true;
        QTest::newRow("26 kB, saves queued ahead") << 26 << 64 << true;
        QTest::newRow("26 kB, no connection to fold on") << 26 << 64 << false;
        QTest::newRow("750 kB, one save at a time") << 750 << 1 << true;
    }
    void aBurstOfSavesKeepsTheLogShort()
    {
        QFETCH(int, noteKb);
        QFETCH(int, inFlight);
        QFETCH(bool, foldConnection);
        QByteArray note = "{\"id\":\"long\",\"fullAnswer\":\"";
        while (note.size() < noteKb * 1024)
            note += "Syarat jamak taqdim: niat jamak pada shalat pertama, tertib, dan muwalah. ";
        note += "\"}";
        const QByteArray kept = "{\"id\":\"kept\",\"fullAnswer\":\"Sifat wudhu\"}";
        const QString key = QStringLiteral("zarqelin_web_aisyah@gmail.com_saved_bookmarks");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
        const QString log = path + QStringLiteral("-wal");

        std::unique_ptr<SqlitePreferencesStore> store;
        sqlite3 *db = nullptr;
        std::unique_ptr<SqliteStoreWriter> writer;
        std::function<QCoro::Task<bool>(QByteArray)> save;
        if (foldConnection) {
            store = std::make_unique<SqlitePreferencesStore>(path);
            QVERIFY(finish(store->load()));
            save = [&](QByteArray list) { return store->setUtf8String(key, std::move(list)); };
        } else {
            db = openAsTheStore(path);
            QVERIFY(db);
            writer = std::make_unique<SqliteStoreWriter>(db, nullptr);
            save = [&](QByteArray list) {
                return writer->write(key.toUtf8(), QByteArrayLiteral("string"), std::move(list), false,
                                     SqlitePreferencesStore::kWriteLimitMs);
            };
        }

        std::deque<QCoro::Task<bool>> writes;
        qint64 longest = 0;
        int saves = 0;
        bool allWritten = true;
        const auto answerOldest = [&] {
            allWritten = finish(std::move(writes.front())) && allWritten;
            writes.pop_front();
            longest = std::max(longest, fileSize(log));
        };
        QElapsedTimer burst;
        burst.start();
        while (burst.elapsed() < 3000) {
            // Saved with the note, then with it deleted: each a new list.
            writes.push_back(save(saves % 2 ? "[" + kept + "]"
                                            : "[{\"id\":\"n\",\"title\":\"" + QByteArray::number(saves) + "\"}," + note
                                                  + "," + kept + "]"));
            ++saves;
            while (int(writes.size()) >= inFlight)
                answerOldest();
        }
        writes.push_back(save("[" + kept + "]"));
        while (!writes.empty())
            answerOldest();
        const qint64 left = fileSize(log);
        store.reset();
        writer.reset();
        sqlite3_close_v2(db);

        qInfo("%d saves; the log at most %lld kB, %lld kB at the end", saves, longest >> 10, left >> 10);
        QVERIFY(allWritten);
        // Enough to have made the log far longer than its bound.
        QVERIFY(qint64(saves) * note.size() > 4 * kLogBound);
        QVERIFY2(longest < kLogBound, qPrintable(QStringLiteral("the log grew to %1 kB").arg(longest >> 10)));
        // The last save is what the file holds.
        SqlitePreferencesStore reopened(path);
        QVERIFY(finish(reopened.load()));
        QCOMPARE(reopened.utf8String(key), std::optional<QByteArray>("[" + kept + "]"));
    }
};

QTEST_GUILESS_MAIN(SqliteStoreWriterTest)
#include "sqlite_store_writer_test.moc"
