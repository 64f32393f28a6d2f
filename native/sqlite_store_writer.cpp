#include "sqlite_store_writer.h"

#include "sqlite_free_pages.h"

#include "base/async.h"

#include <QDebug>
#include <QPointer>

#include <sqlite3.h>

#include <chrono>

struct SqliteStoreWriter::Outcome {
    zq::Latch done;
    bool ok = false;
};

namespace {

// Marks the log long once it reaches the folding length, instead of folding
// after every commit: a notes list rewritten whole would otherwise be
// written twice each time.
int noteLogLength(void *writer, sqlite3 *, const char *, int pages)
{
    if (pages >= SqliteStoreWriter::kFoldAtPages)
        *static_cast<bool *>(writer) = true;
    return SQLITE_OK;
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
    bool logLong = false;
    sqlite3_wal_hook(m_db, &noteLogLength, &logLong);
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
        const bool ok = job.clear ? clearFreePages(m_db, job.limitMs) && emptyLog(m_db) : execute(job);
        const quint64 id = job.id;
        QMetaObject::invokeMethod(this, [this, id, ok] { finished(id, ok); }, Qt::QueuedConnection);
        // A clearing that stopped half-way may have left the log long.
        if ((ok || job.clear) && m_foldDb) {
            {
                const std::lock_guard<std::mutex> lock(m_foldMutex);
                m_logDirty = true;
                m_logLong = m_logLong || logLong;
            }
            logLong = false;
            m_foldWake.notify_one();
        }
    }
    sqlite3_wal_hook(m_db, nullptr, nullptr);
}

void SqliteStoreWriter::runFolds()
{
    std::unique_lock<std::mutex> lock(m_foldMutex);
    for (;;) {
        if (m_foldStopping)
            break;
        if (!m_logDirty) {
            m_foldWake.wait(lock);
            continue;
        }
        if (!m_logLong) {
            // Folded once the writes pause; each write restarts the wait.
            m_logDirty = false;
            const bool woken = m_foldWake.wait_for(lock, std::chrono::milliseconds(kFoldAfterIdleMs),
                                                   [this] { return m_foldStopping || m_logDirty; });
            if (woken) {
                m_logDirty = true;
                continue;
            }
        }
        m_logDirty = false;
        m_logLong = false;
        lock.unlock();
        // Passive: the writer goes on appending to the log meanwhile.
        int logPages = 0;
        int folded = 0;
        if (sqlite3_wal_checkpoint_v2(m_foldDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &folded) != SQLITE_OK)
            qDebug().noquote() << "[Preferences] Log not folded back now:" << sqlite3_errmsg(m_foldDb);
        lock.lock();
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
