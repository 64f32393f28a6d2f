#include "persisted_cookies.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QUrl>

#include <sqlite3.h>

namespace {
// Chromium counts time from 1601-01-01 UTC.
constexpr qint64 kChromiumEpochOffsetSeconds = 11644473600LL;

QDateTime fromChromiumTime(qint64 microseconds)
{
    return QDateTime::fromMSecsSinceEpoch(microseconds / 1000 - kChromiumEpochOffsetSeconds * 1000, Qt::UTC);
}
} // namespace

QString PersistedCookies::databaseIn(const QString &profileFolder)
{
    const QDir dir(profileFolder);
    for (const QString &candidate : {QStringLiteral("Network/Cookies"), QStringLiteral("Cookies")}) {
        const QString path = dir.filePath(candidate);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

std::optional<QList<WebCookie>> PersistedCookies::read(const QString &profileFolder)
{
    const QString path = databaseIn(profileFolder);
    if (path.isEmpty())
        return QList<WebCookie>();
    // Read only, and no waiting on an engine that holds the file. A file
    // marked for write-ahead logging would have SQLite make its log and index
    // files beside it, in the engine's folder, even read only; without a log
    // there everything is in the file, so it is read as one that cannot
    // change, which makes nothing. A log the engine left is read with it.
    QUrl address = QUrl::fromLocalFile(path);
    address.setQuery(QFileInfo::exists(path + QStringLiteral("-wal")) ? QStringLiteral("mode=ro")
                                                                       : QStringLiteral("mode=ro&immutable=1"));
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(address.toEncoded().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    std::optional<QList<WebCookie>> cookies;
    sqlite3_stmt *query = nullptr;
    // The value's length, never the value.
    if (sqlite3_prepare_v2(db,
                           "SELECT name, host_key, path, expires_utc, has_expires, is_secure, "
                           "length(value) + length(encrypted_value) FROM cookies",
                           -1, &query, nullptr)
        == SQLITE_OK) {
        const auto text = [query](int column) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, column)),
                                     sqlite3_column_bytes(query, column));
        };
        QList<WebCookie> found;
        int rc;
        while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
            WebCookie c;
            c.name = text(0);
            c.domain = text(1);
            c.path = text(2).isEmpty() ? QStringLiteral("/") : text(2);
            if (sqlite3_column_int64(query, 4) != 0)
                c.expiry = fromChromiumTime(sqlite3_column_int64(query, 3));
            c.secure = sqlite3_column_int64(query, 5) != 0;
            c.hasValue = sqlite3_column_int64(query, 6) > 0;
            found << c;
        }
        if (rc == SQLITE_DONE)
            cookies = std::move(found);
    }
    sqlite3_finalize(query);
    sqlite3_close_v2(db);
    return cookies;
}
