#pragma once

#include "platform/preferences_store.h"

#include <QHash>
#include <QSet>

// In-memory preferences with switches for slow and failing loads and writes.
class FakePreferencesStore : public PreferencesStore {
public:
    int loadDelayMs = 0;
    int writeDelayMs = 0;
    bool failLoad = false;
    bool hangLoad = false;
    bool failWrites = false;
    int loadCalls = 0;
    QStringList *eventLog = nullptr;
    QStringList writeLog; // "key=value" or "-key", in write order
    QStringList *sharedWriteLog = nullptr; // the same entries, in a log shared with other fakes
    QSet<QString> failingKeys; // writes and removes of these keys report failure

    QHash<QString, QVariant> values;

    QCoro::Task<bool> load() override;
    bool isLoaded() const override { return m_loaded; }
    QVariant value(const QString &key) const override { return values.value(key); }
    QStringList keys() const override { return values.keys(); }
    QCoro::Task<bool> setValue(QString key, QVariant value) override;
    QCoro::Task<bool> remove(QString key) override;
    // The same bytes while the string is unchanged, as the real store gives.
    std::optional<QByteArray> utf8String(const QString &key) const override;

private:
    bool m_loaded = false;
    mutable QHash<QString, std::pair<QString, QByteArray>> m_utf8;
};
