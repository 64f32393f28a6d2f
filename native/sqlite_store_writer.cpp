#include "sqlite_store_writer.h"

#include "sqlite_free_pages.h"

#include "base/async.h"

#include <QDebug>
#include <QPointer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

struct SqliteStoreWriter::Outcome {
    zq::Latch done;
    bool ok = false;
};

namespace {

// Notes how long the log is after each commit. It takes the place of
// SQLite's own folding, which runs inside the commit that makes the log long
// and so holds that write; here the log is folded beside the writes.
int noteLogLength(void *logPages, sqlite3 *, const char *, int pages)
{
    *static_cast<int *>(logPages) = pages;
    return SQLITE_OK;
}

// Folds back what the log holds without waiting for anyone; true when all
// of it went back.
bool foldPassively(sqlite3 *db)
{
    int logPages = 0;
    int folded = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &folded);
    if (rc != SQLITE_OK) {
        // Interrupted only as the store closes, which folds the log itself.
        if (rc != SQLITE_INTERRUPT)
            qDebug().noquote() << "[Preferences] Log not folded back now:" << sqlite3_errmsg(db);
        return false;
    }
    return folded == logPages;
}

} // namespace

SqliteStoreWriter::SqliteStoreWriter(sqlite3 *db, sqlite3 *foldDb, QObject *parent)
    : QObject(parent), m_db(db), m_foldDb(foldDb)
{
    m_thread = std::thread([this] { run(); });
    if (m_foldDb)
        m_foldThread = std::thread([this] { runFolds(); });
}

SqliteStoreWriter::~SqliteStoreWriter()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    if (m_foldThread.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(m_foldMutex);
            m_foldStopping = true;
        }
        // A fold under way stops: closing the store folds the log anyway.
        sqlite3_interrupt(m_foldDb);
        m_foldWake.notify_one();
        m_foldThread.join();
    }
    // The store's own connection folds what is left when it closes.
    if (m_foldDb)
        sqlite3_close_v2(m_foldDb);
    // Waiters end through their wait's owner (this object) going away.
}

QCoro::Task<bool> SqliteStoreWriter::write(QByteArray key, QByteArray type, QByteArray value, bool remove, int limitMs)
{
    Job job;
    job.key = std::move(key);
    job.type = std::move(type);
    job.value = std::move(value);
    job.remove = remove;
    co_return co_await queue(std::move(job), limitMs);
}

QCoro::Task<bool> SqliteStoreWriter::clearRemoved(int limitMs)
{
    Job job;
    job.clear = true;
    job.limitMs = limitMs;
    co_return co_await queue(std::move(job), limitMs);
}

QCoro::Task<bool> SqliteStoreWriter::queue(Job job, int limitMs)
{
    auto outcome = std::make_shared<Outcome>();
    job.id = ++m_nextId;
    m_waiting.insert(job.id, outcome);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
    const zq::WaitEnd end = co_await outcome->done.wait(limitMs, this);
    co_return end == zq::WaitEnd::Signalled && outcome->ok;
}

void SqliteStoreWriter::finished(quint64 id, bool ok)
{
    const std::shared_ptr<Outcome> outcome = m_waiting.take(id);
    if (!outcome)
        return;
    outcome->ok = ok;
    outcome->done.fire();
}

void SqliteStoreWriter::run()
{
    int logPages = 0;
    sqlite3_wal_hook(m_db, &noteLogLength, &logPages);
    // Cut back when it starts afresh, after long writes made it longer.
    const QByteArray sizeLimit = "PRAGMA journal_size_limit=" + QByteArray::number(kLogKeptBytes);
    sqlite3_exec(m_db, sizeLimit.constData(), nullptr, nullptr, nullptr);
    // The longest write in the log since it started afresh, and the length
    // at which a fold last held the writes without the log starting afresh
    // after it (a reader elsewhere kept it): the writes are held again only
    // once the log has grown as much once more.
    int longestWrite = 0;
    int heldAt = 0;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                break; // stopping, and every write is done
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (logPages - heldAt >= std::max(kHoldWritesAtPages, kHoldWritesAfterWrites * longestWrite)) {
            foldBeforeWriting(logPages);
            heldAt = logPages;
        }
        // The pages this write puts in the log: the count starts from nothing.
        const int logBefore = logPages;
        int written = 0;
        int unused = 0;
        sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_WRITE, &written, &unused, 1);
        const bool ok = job.clear ? clearFreePages(m_db, job.limitMs) && emptyLog(m_db) : execute(job);
        sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_WRITE, &written, &unused, 1);
        const quint64 id = job.id;
        QMetaObject::invokeMethod(this, [this, id, ok] { finished(id, ok); }, Qt::QueuedConnection);
        if (job.clear && ok) {
            logPages = 0; // emptied
            longestWrite = 0;
            heldAt = 0;
        } else if (ok && logPages < logBefore + written) {
            longestWrite = written; // the log started afresh with this write
            heldAt = 0;
        } else if (ok) {
            longestWrite = std::max(longestWrite, written);
        }
        // A clearing that stopped half-way may have left the log long.
        if ((ok || job.clear) && m_foldDb) {
            {
                const std::lock_guard<std::mutex> lock(m_foldMutex);
                ++m_written;
                m_foldNow = m_foldNow || logPages >= std::max(kFoldAtPages, kFoldAfterWrites * longestWrite);
            }
            m_foldWake.notify_one();
        }
    }
    sqlite3_wal_hook(m_db, nullptr, nullptr);
}

void SqliteStoreWriter::foldBeforeWriting(int logPages)
{
    if (!m_foldDb) {
        // No connection to fold on beside the writes: the writer folds.
        foldPassively(m_db);
        return;
    }
    std::unique_lock<std::mutex> lock(m_foldMutex);
    // A fold that begins from now on finds every write in the log; one that
    // began after the last write may have ended already.
    const quint64 written = m_written;
    if (m_writtenBeforeFold >= written)
        return;
    m_foldNow = true;
    m_foldWake.notify_one();
    if (!m_foldEnded.wait_for(lock, std::chrono::milliseconds(kHoldLimitMs),
                              [this, written] { return m_writtenBeforeFold >= written; }))
        qDebug().noquote() << "[Preferences] Writing on before the log is folded back; it is" << logPages << "pages long";
}

void SqliteStoreWriter::runFolds()
{
    std::unique_lock<std::mutex> lock(m_foldMutex);
    quint64 writtenBefore = 0;
    for (;;) {
        if (m_foldStopping)
            break;
        if (m_written == writtenBefore) {
            m_foldWake.wait(lock);
            continue;
        }
        if (!m_foldNow) {
            // Folded once the writes pause; each write restarts the wait.
            const quint64 seen = m_written;
            if (m_foldWake.wait_for(lock, std::chrono::milliseconds(kFoldAfterIdleMs),
                                    [this, seen] { return m_foldStopping || m_foldNow || m_written != seen; }))
                continue;
        }
        m_foldNow = false;
        writtenBefore = m_written;
        lock.unlock();
        // Passive: the writer goes on appending to the log meanwhile.
        foldPassively(m_foldDb);
        lock.lock();
        m_writtenBeforeFold = writtenBefore;
        m_foldEnded.notify_all();
    }
}

bool SqliteStoreWriter::execute(const Job &job)
{
    static constexpr const char *kUpsert = "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
    static constexpr const char *kDelete = "DELETE FROM prefs WHERE key = ?1";
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, job.remove ? kDelete : kUpsert, -1, &statement, nullptr) != SQLITE_OK) {
        qWarning().noquote() << "[Preferences] Write not prepared:" << sqlite3_errmsg(m_db);
        return false;
    }
    sqlite3_bind_text(statement, 1, job.key.constData(), int(job.key.size()), SQLITE_STATIC);
    if (!job.remove) {
        sqlite3_bind_text(statement, 2, job.type.constData(), int(job.type.size()), SQLITE_STATIC);
        sqlite3_bind_text64(statement, 3, job.value.constData(), sqlite3_uint64(job.value.size()), SQLITE_STATIC,
                            SQLITE_UTF8);
    }
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        qWarning().noquote() << "[Preferences] Write failed for a key:" << sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}
