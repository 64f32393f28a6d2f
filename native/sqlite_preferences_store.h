#pragma once

#include "platform/preferences_store.h"

#include <QHash>

// Preferences in one SQLite key-value table: each write is its own atomic
// statement, so changing one key never rewrites the others.
class SqlitePreferencesStore : public PreferencesStore {
public:
    explicit SqlitePreferencesStore(QString databasePath);
    ~SqlitePreferencesStore() override;

    // The default file in the application's data folder.
    static QString defaultPath();
    // The journal files SQLite may keep beside the database.
    static QStringList journalPaths(const QString &databasePath);

    QCoro::Task<bool> load() override;
    bool isLoaded() const override { return m_loaded; }
    QVariant value(const QString &key) const override { return m_values.value(key); }
    QStringList keys() const override { return m_values.keys(); }
    QCoro::Task<bool> setValue(QString key, QVariant value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    bool open();

    QString m_path;
    QString m_connection;
    bool m_loaded = false;
    QHash<QString, QVariant> m_values;
};
