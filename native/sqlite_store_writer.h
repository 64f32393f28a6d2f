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
// waits for a fold only when the log has grown to its limit.
class SqliteStoreWriter : public QObject {
    Q_OBJECT
public:
    // After this long without a write the log is folded back.
    static constexpr int kFoldAfterIdleMs = 1500;
    // A log this many pages long, or this many times as long as its longest
    // write when that is longer (a notes list written whole), is folded back
    // at once, beside the writes that go on appending to it. Shorter, a list
    // rewritten many times is folded once, not once per write; and each time
    // the log starts afresh, its writer waits for the disk once.
    static constexpr int kFoldAtPages = 256;
    static constexpr int kFoldAfterWrites = 2;
    // A log this long (the same way) holds the next write until everything
    // in it is folded back: the log can only start afresh from a write that
    // finds it all folded, which a stream of writes never leaves time for.
    // So at any rate of writes the log stays within this and one write.
    static constexpr int kHoldWritesAtPages = 768;
    static constexpr int kHoldWritesAfterWrites = 4;
    // How long a write may wait for that fold before it goes on anyway.
    static constexpr int kHoldLimitMs = 5000;
    // What the log file is cut back to each time it starts afresh, once long
    // writes made it longer.
    static constexpr qint64 kLogKeptBytes = qint64(kHoldWritesAtPages) * 4096;

    // Uses `db` from its own thread from now on; the caller keeps ownership
    // and closes it after this writer is gone. `foldDb` (owned from now on)
    // is another connection to the same file; without one the writer folds
    // the log itself, once it is long.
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
    // Before a write, with the log `logPages` long: folds it back whole (or
    // waits for the fold thread to), so that the write starts it afresh.
    void foldBeforeWriting(int logPages);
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
    // Under m_foldMutex: writes reported so far, how many there had been
    // when the last fold to end began, and whether to fold now (the log is
    // long, or a write waits for it).
    std::mutex m_foldMutex;
    std::condition_variable m_foldWake;
    std::condition_variable m_foldEnded;
    quint64 m_written = 0;
    quint64 m_writtenBeforeFold = 0;
    bool m_foldNow = false;
    bool m_foldStopping = false;
    // Touched by the interface thread only.
    quint64 m_nextId = 0;
    QHash<quint64, std::shared_ptr<Outcome>> m_waiting;
};
