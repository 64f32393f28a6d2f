#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

// The preferences store's writes, one after another on a thread of their
// own with the store's connection: the interface never waits for the disk.
// The write-ahead log is folded back into the database file on a second
// connection and thread, once it grows long or the writes pause, so a write
// never queues behind a fold.
class SqliteStoreWriter : public QObject {
    Q_OBJECT
public:
    // After this long without a write the log is folded back.
    static constexpr int kFoldAfterIdleMs = 1500;
    // A log this many pages long is folded back at once.
    static constexpr int kFoldAtPages = 16384;

    // Uses `db` from its own thread from now on; the caller keeps ownership
    // and closes it after this writer is gone. `foldDb` (owned from now on,
    // may be null: nothing is folded here) is another connection to the
    // same file.
    explicit SqliteStoreWriter(sqlite3 *db, sqlite3 *foldDb, QObject *parent = nullptr);
    // Writes everything still queued, then stops its threads.
    ~SqliteStoreWriter() override;

    // Stores (or, with remove, deletes) one value; true once it is on disk.
    // False when the statement failed, the limit passed or the writer went.
    QCoro::Task<bool> write(QByteArray key, QByteArray type, QByteArray value, bool remove, int limitMs);
    // Overwrites what removed values left in the file and its log, in turn
    // with the writes; true once nothing of them is left. Gives up after
    // `limitMs`.
    QCoro::Task<bool> clearRemoved(int limitMs);

private:
    struct Job {
        quint64 id = 0;
        QByteArray key;
        QByteArray type;
        QByteArray value;
        bool remove = false;
        // Instead of a write: clears the removed values, within limitMs.
        bool clear = false;
        int limitMs = 0;
    };
    struct Outcome;

    void run();
    void runFolds();
    QCoro::Task<bool> queue(Job job, int limitMs);
    bool execute(const Job &job);
    void finished(quint64 id, bool ok);

    sqlite3 *m_db;
    sqlite3 *m_foldDb;
    std::thread m_thread;
    std::thread m_foldThread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    // Under m_foldMutex: the log has writes not folded back, and is long.
    std::mutex m_foldMutex;
    std::condition_variable m_foldWake;
    bool m_logDirty = false;
    bool m_logLong = false;
    bool m_foldStopping = false;
    // Touched by the interface thread only.
    quint64 m_nextId = 0;
    QHash<quint64, std::shared_ptr<Outcome>> m_waiting;
};
