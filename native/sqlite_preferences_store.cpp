#include "sqlite_preferences_store.h"

#include "private_storage.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

namespace {
QString typeName(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("bool");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("double");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QStringLiteral("int");
    case QMetaType::QString:
        return QStringLiteral("string");
    default:
        return QString();
    }
}

QVariant decode(const QString &type, const QString &text)
{
    if (type == QLatin1String("bool"))
        return QVariant(text == QLatin1String("1"));
    if (type == QLatin1String("double"))
        return QVariant(text.toDouble());
    if (type == QLatin1String("int"))
        return QVariant(text.toLongLong());
    if (type == QLatin1String("string"))
        return QVariant(text);
    return {};
}

QString encode(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}
} // namespace

SqlitePreferencesStore::SqlitePreferencesStore(QString databasePath)
    : m_path(std::move(databasePath)), m_connection(QStringLiteral("zq_prefs_") + QUuid::createUuid().toString(QUuid::Id128))
{
}

SqlitePreferencesStore::~SqlitePreferencesStore()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString SqlitePreferencesStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.sqlite");
}

QStringList SqlitePreferencesStore::journalPaths(const QString &databasePath)
{
    return {databasePath + QStringLiteral("-journal"), databasePath + QStringLiteral("-wal"),
            databasePath + QStringLiteral("-shm")};
}

bool SqlitePreferencesStore::open()
{
    // The store holds the e-mail address and every note. SQLite gives its
    // journals the database file's mode, so the file is made the user's own
    // before SQLite opens it; files an older build left open are corrected.
    PrivateStorage::makeFolder(QFileInfo(m_path).absolutePath());
    PrivateStorage::secureFile(m_path);
    for (const QString &journal : journalPaths(m_path))
        PrivateStorage::restrictFile(journal);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (!db.open()) {
        qWarning().noquote() << "[Preferences] Cannot open store:" << db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    return q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                                 "type TEXT NOT NULL, value TEXT NOT NULL)"));
}

QCoro::Task<bool> SqlitePreferencesStore::load()
{
    if (m_loaded)
        co_return true;
    if (!QSqlDatabase::contains(m_connection) && !open())
        co_return false;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(QStringLiteral("SELECT key, type, value FROM prefs")))
        co_return false;
    m_values.clear();
    while (q.next()) {
        const QVariant v = decode(q.value(1).toString(), q.value(2).toString());
        if (v.isValid())
            m_values.insert(q.value(0).toString(), v);
    }
    m_loaded = true;
    co_return true;
}

QCoro::Task<bool> SqlitePreferencesStore::setValue(QString key, QVariant value)
{
    const QString type = typeName(value);
    if (type.isEmpty() || (!m_loaded && !co_await load()))
        co_return false;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO prefs (key, type, value) VALUES (?, ?, ?) "
                             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"));
    q.addBindValue(key);
    q.addBindValue(type);
    q.addBindValue(encode(value));
    if (!q.exec()) {
        qWarning().noquote() << "[Preferences] Write failed for a key:" << q.lastError().text();
        co_return false;
    }
    m_values.insert(key, decode(type, encode(value)));
    co_return true;
}

QCoro::Task<bool> SqlitePreferencesStore::remove(QString key)
{
    if (!m_loaded && !co_await load())
        co_return false;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("DELETE FROM prefs WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec())
        co_return false;
    m_values.remove(key);
    co_return true;
}
