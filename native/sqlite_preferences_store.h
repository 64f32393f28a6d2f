#pragma once

#include "platform/preferences_store.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

struct sqlite3;
class SqliteStoreWriter;

// Preferences in one SQLite key-value table: each write is its own atomic
// statement, so changing one key never rewrites the others. The database
// keeps a write-ahead log, and text goes in and out as UTF-8.
//
// Reads come from memory. Writes run in order on a thread of the store's
// own, so a long value (a notes list) never holds the interface; a write's
// value is what the store answers from the moment it is asked for, its task
// resolves once it is on disk, and a write that fails puts the earlier value
// back.
class SqlitePreferencesStore : public PreferencesStore {
public:
    // How long a write may take before its caller stops waiting (it still
    // finishes on its own).
    static constexpr int kWriteLimitMs = 30000;
    // How long clearing removed data may take while the store is open, and
    // when it closes (at quit, so kept short; what is left is cleared at
    // the next close).
    static constexpr int kClearLimitMs = 10000;
    static constexpr int kCloseClearLimitMs = 2000;

    explicit SqlitePreferencesStore(QString databasePath);
    ~SqlitePreferencesStore() override;

    // The default file in the application's data folder.
    static QString defaultPath();
    // The store's file in a data folder.
    static QString pathIn(const QString &dataFolder);
    // The journal files SQLite may keep beside the database.
    static QStringList journalPaths(const QString &databasePath);
    // One string value read straight from the file, without opening the
    // store: read-only, creating and writing nothing, so it may be read
    // while another process has the store open. None when the file, the key
    // or a string under it is missing, or the file cannot be read.
    static std::optional<QString> peekString(const QString &databasePath, const QString &key);

    QCoro::Task<bool> load() override;
    bool isLoaded() const override { return m_loaded; }
    QVariant value(const QString &key) const override;
    QStringList keys() const override { return m_values.keys(); }
    QCoro::Task<bool> setValue(QString key, QVariant value) override;
    QCoro::Task<bool> remove(QString key) override;
    std::optional<QByteArray> utf8String(const QString &key) const override;
    QCoro::Task<bool> setUtf8String(QString key, QByteArray utf8) override;
    QCoro::Task<bool> clearRemovedData() override;

private:
    // One stored value: a string as its UTF-8 bytes (its text made when first
    // asked for), any other type as itself.
    struct Stored {
        QVariant scalar;
        QByteArray utf8;
        bool isString = false;
        mutable std::optional<QString> text;
    };

    bool open();
    // Puts `next` (nothing: removed) in memory at once, writes it on the
    // writer's thread, and puts the earlier value back if that fails.
    QCoro::Task<bool> write(QString key, std::optional<Stored> next, QByteArray type);

    QString m_path;
    sqlite3 *m_db = nullptr;
    bool m_loaded = false;
    QHash<QString, Stored> m_values;
    // Per key, the number of the latest write, so a failed write only puts
    // its earlier value back while no later write changed the key.
    QHash<QString, quint64> m_latestWrite;
    quint64 m_writeSeq = 0;
    std::unique_ptr<SqliteStoreWriter> m_writer;
};
