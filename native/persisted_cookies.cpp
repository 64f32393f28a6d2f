#include "persisted_cookies.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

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
    const QString connection = QStringLiteral("zq_saved_cookies_") + QUuid::createUuid().toString(QUuid::Id128);
    std::optional<QList<WebCookie>> cookies;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // Read only, and no waiting on an engine that holds the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery q(db);
            // The value's length, never the value.
            if (q.exec(QStringLiteral("SELECT name, host_key, path, expires_utc, has_expires, is_secure, "
                                      "length(value) + length(encrypted_value) FROM cookies"))) {
                QList<WebCookie> found;
                while (q.next()) {
                    WebCookie c;
                    c.name = q.value(0).toString();
                    c.domain = q.value(1).toString();
                    c.path = q.value(2).toString().isEmpty() ? QStringLiteral("/") : q.value(2).toString();
                    if (q.value(4).toBool())
                        c.expiry = fromChromiumTime(q.value(3).toLongLong());
                    c.secure = q.value(5).toBool();
                    c.hasValue = q.value(6).toLongLong() > 0;
                    found << c;
                }
                cookies = std::move(found);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return cookies;
}
