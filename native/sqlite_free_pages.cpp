#include "sqlite_free_pages.h"

#include <QDebug>
#include <QElapsedTimer>

#include <sqlite3.h>

namespace {

int freePageCount(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA freelist_count", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

struct Deadline {
    QElapsedTimer clock;
    int limitMs;
};

int pastDeadline(void *deadline)
{
    const auto *d = static_cast<const Deadline *>(deadline);
    return d->clock.elapsed() > d->limitMs ? 1 : 0;
}

} // namespace

bool clearFreePages(sqlite3 *db, int limitMs)
{
    const int freePages = freePageCount(db);
    if (freePages == 0)
        return true;
    // The rebuild's copy of the live values stays in memory, not in a
    // temporary file of its own.
    sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    Deadline deadline{{}, limitMs};
    deadline.clock.start();
    sqlite3_progress_handler(db, 1000, &pastDeadline, &deadline);
    const int rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        qWarning().noquote() << "[Preferences] Free pages not cleared:"
                             << (rc == SQLITE_INTERRUPT ? "out of time" : sqlite3_errmsg(db));
        return false;
    }
    return true;
}

bool emptyLog(sqlite3 *db)
{
    int logPages = 0;
    int folded = 0;
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logPages, &folded) != SQLITE_OK) {
        qDebug().noquote() << "[Preferences] Log not emptied now:" << sqlite3_errmsg(db);
        return false;
    }
    return true;
}
