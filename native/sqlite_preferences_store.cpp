#include "sqlite_preferences_store.h"

#include "sqlite_free_pages.h"
#include "sqlite_store_writer.h"

#include "core/private_storage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <sqlite3.h>

namespace {

QByteArray typeName(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QByteArrayLiteral("bool");
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArrayLiteral("double");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QByteArrayLiteral("int");
    case QMetaType::QString:
        return QByteArrayLiteral("string");
    default:
        return QByteArray();
    }
}

QVariant decodeScalar(const QByteArray &type, const QByteArray &text)
{
    if (type == "bool")
        return QVariant(text == "1");
    if (type == "double")
        return QVariant(QString::fromLatin1(text).toDouble());
    if (type == "int")
        return QVariant(text.toLongLong());
    return {};
}

QByteArray encodeScalar(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QByteArray::number(v.toDouble(), 'g', 17);
    return v.toString().toUtf8();
}

QByteArray columnBytes(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QByteArray(text, sqlite3_column_bytes(statement, column));
}

bool runStatement(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    qWarning().noquote() << "[Preferences] Store not set up:" << (error ? error : "unknown error");
    sqlite3_free(error);
    return false;
}

// A second connection to the file, for folding the log back beside the
// writes; none for a store in memory, which keeps no log.
sqlite3 *openFoldConnection(const QString &path)
{
    if (path == QLatin1String(":memory:"))
        return nullptr;
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "PRAGMA busy_timeout=5000; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        qDebug().noquote() << "[Preferences] The log is folded back when the store closes:"
                           << (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

} // namespace

SqlitePreferencesStore::SqlitePreferencesStore(QString databasePath) : m_path(std::move(databasePath)) {}

SqlitePreferencesStore::~SqlitePreferencesStore()
{
    // Every queued write reaches the disk before the connection closes.
    m_writer.reset();
    if (!m_db)
        return;
    // Deleted values left in free pages go now, once, rather than with each
    // rewrite of a list; a store without free pages closes at once. Closing
    // then folds the log back and deletes it.
    if (m_path != QLatin1String(":memory:"))
        clearFreePages(m_db, kCloseClearLimitMs);
    sqlite3_close_v2(m_db);
}

QString SqlitePreferencesStore::defaultPath()
{
    return pathIn(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString SqlitePreferencesStore::pathIn(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/preferences.sqlite");
}

QStringList SqlitePreferencesStore::journalPaths(const QString &databasePath)
{
    return {databasePath + QStringLiteral("-journal"), databasePath + QStringLiteral("-wal"),
            databasePath + QStringLiteral("-shm")};
}

std::optional<QString> SqlitePreferencesStore::peekString(const QString &databasePath, const QString &key)
{
    // With the store open elsewhere, its log holds the latest writes: read
    // as one more reader, through the log and its index beside the file.
    // With no store open, the log was folded into the file and deleted: read
    // the file alone, as one that does not change, which makes no log.
    const bool logged = QFileInfo::exists(databasePath + QStringLiteral("-wal"))
                        && QFileInfo::exists(databasePath + QStringLiteral("-shm"));
    QUrl uri = QUrl::fromLocalFile(QFileInfo(databasePath).absoluteFilePath());
    uri.setQuery(logged ? QStringLiteral("mode=ro") : QStringLiteral("mode=ro&immutable=1"));
    const QByteArray name = uri.toEncoded();
    sqlite3 *db = nullptr;
    std::optional<QString> text;
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr)
        == SQLITE_OK) {
        sqlite3_busy_timeout(db, 200);
        sqlite3_stmt *select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1 AND type = 'string'", -1, &select, nullptr)
            == SQLITE_OK) {
            const QByteArray utf8Key = key.toUtf8();
            sqlite3_bind_text(select, 1, utf8Key.constData(), int(utf8Key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(select) == SQLITE_ROW)
                text = textFromUtf8(columnBytes(select, 0));
        }
        sqlite3_finalize(select);
    }
    sqlite3_close_v2(db);
    return text;
}

bool SqlitePreferencesStore::open()
{
    // The store holds the e-mail address and every note. SQLite gives its
    // journals the database file's mode, so the file is made the user's own
    // before SQLite opens it; files an older build left open are corrected.
    // The store is opened by its folder's real path (a home reached through
    // a link is common); a folder on the way that another user could change,
    // or a file that is a link or another user's, is not used at all:
    // nothing is written there. SQLite's in-memory name stands for no file.
    if (m_path != QLatin1String(":memory:")) {
        const QFileInfo given(m_path);
        const PrivateStorage::RealFolder folder = PrivateStorage::makeRealFolder(given.absolutePath(), false);
        const QString path = QDir(folder.path).filePath(given.fileName());
        bool own = folder.ready;
        for (const QString &journal : journalPaths(path))
            own = own && PrivateStorage::restrictFile(journal);
        if (!own || !PrivateStorage::secureFile(path)) {
            qWarning().noquote() << "[Preferences] Cannot open store: its folder or file is not the user's own";
            return false;
        }
        m_path = path;
    }
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(m_path);
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr)
        != SQLITE_OK) {
        qWarning().noquote() << "[Preferences] Cannot open store:" << (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        return false;
    }
    // A write appends to the log: once it returns, the write outlives the
    // program being killed. The log is synced when it is folded back into
    // the database, later and off the writes' way, so a power cut may lose
    // the last writes but never leaves a damaged file.
    // Pages freed by a rewrite are not zeroed one by one (some builds of
    // SQLite do so by default): a rewritten notes list would otherwise put
    // every page of its old copy in the log a second time. Deleted text
    // inside the table's own pages is still cleared; the freed pages are
    // cleared when the store closes and on clearRemovedData().
    if (!runStatement(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=5000; "
                          "PRAGMA cache_size=-32768; PRAGMA secure_delete=FAST;")
        || !runStatement(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                             "type TEXT NOT NULL, value TEXT NOT NULL)")) {
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    return true;
}

QCoro::Task<bool> SqlitePreferencesStore::load()
{
    if (m_loaded)
        co_return true;
    if (!m_db && !open())
        co_return false;
    sqlite3_stmt *select = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT key, type, value FROM prefs", -1, &select, nullptr) != SQLITE_OK)
        co_return false;
    m_values.clear();
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const QByteArray type = columnBytes(select, 1);
        Stored stored;
        if (type == "string") {
            stored.isString = true;
            stored.utf8 = columnBytes(select, 2);
        } else {
            stored.scalar = decodeScalar(type, columnBytes(select, 2));
            if (!stored.scalar.isValid())
                continue;
        }
        m_values.insert(QString::fromUtf8(columnBytes(select, 0)), std::move(stored));
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        m_values.clear();
        co_return false;
    }
    // From here on only the writer's thread uses the connection.
    m_writer = std::make_unique<SqliteStoreWriter>(m_db, openFoldConnection(m_path));
    m_loaded = true;
    co_return true;
}

QVariant SqlitePreferencesStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return {};
    if (!it->isString)
        return it->scalar;
    if (!it->text)
        it->text = textFromUtf8(it->utf8);
    return QVariant(*it->text);
}

std::optional<QByteArray> SqlitePreferencesStore::utf8String(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !it->isString)
        return std::nullopt;
    return it->utf8;
}

QCoro::Task<bool> SqlitePreferencesStore::setValue(QString key, QVariant value)
{
    const QByteArray type = typeName(value);
    if (type.isEmpty())
        co_return false;
    Stored next;
    if (type == "string") {
        next.isString = true;
        next.text = value.toString();
        next.utf8 = next.text->toUtf8();
    } else {
        // As it reads back: an int comes back as a 64-bit integer.
        next.scalar = decodeScalar(type, encodeScalar(value));
    }
    co_return co_await write(std::move(key), std::move(next), type);
}

QCoro::Task<bool> SqlitePreferencesStore::setUtf8String(QString key, QByteArray utf8)
{
    Stored next;
    next.isString = true;
    next.utf8 = std::move(utf8);
    co_return co_await write(std::move(key), std::move(next), QByteArrayLiteral("string"));
}

QCoro::Task<bool> SqlitePreferencesStore::remove(QString key)
{
    co_return co_await write(std::move(key), std::nullopt, QByteArray());
}

QCoro::Task<bool> SqlitePreferencesStore::clearRemovedData()
{
    if (!m_writer || m_path == QLatin1String(":memory:"))
        co_return true;
    co_return co_await m_writer->clearRemoved(kClearLimitMs);
}

QCoro::Task<bool> SqlitePreferencesStore::write(QString key, std::optional<Stored> next, QByteArray type)
{
    if (!m_loaded) {
        const bool loaded = co_await load();
        if (!loaded)
            co_return false;
    }
    const quint64 seq = ++m_writeSeq;
    m_latestWrite.insert(key, seq);
    std::optional<Stored> before;
    if (const auto it = m_values.constFind(key); it != m_values.constEnd())
        before = *it;
    QByteArray bytes;
    if (next)
        bytes = next->isString ? next->utf8 : encodeScalar(next->scalar);
    if (next)
        m_values.insert(key, *next);
    else
        m_values.remove(key);

    QPointer<SqliteStoreWriter> writer(m_writer.get());
    const bool written = co_await m_writer->write(key.toUtf8(), type, bytes, !next, kWriteLimitMs);
    if (written || !writer)
        co_return written;
    // Not on disk: memory goes back to what the disk holds, unless a later
    // write has changed the key since.
    if (m_latestWrite.value(key) == seq) {
        if (before)
            m_values.insert(key, *before);
        else
            m_values.remove(key);
    }
    co_return false;
}
