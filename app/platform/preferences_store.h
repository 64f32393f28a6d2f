#pragma once

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Key-value preferences: reads come from the values loaded by load(), writes
// go to durable storage and resolve true once stored.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // Opens the store and loads every value; false when it cannot be opened.
    virtual QCoro::Task<bool> load() = 0;
    virtual bool isLoaded() const = 0;

    // A stored value (QString, bool, double or qint64), or an invalid QVariant.
    virtual QVariant value(const QString &key) const = 0;
    virtual QStringList keys() const = 0;

    virtual QCoro::Task<bool> setValue(QString key, QVariant value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
    // Overwrites what removed values may have left in storage now, rather
    // than when the store closes; true once nothing of them is left. A store
    // that keeps nothing of a removed value has nothing to do.
    virtual QCoro::Task<bool> clearRemovedData();

    bool contains(const QString &key) const { return value(key).isValid(); }
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    // A double; an integer is widened, any other type reads as absent.
    std::optional<double> getDouble(const QString &key) const;

    // A string value as UTF-8. A store that keeps strings as UTF-8 answers
    // the same bytes (one shared buffer) until the value changes, so callers
    // may recognise a value they have seen; this default converts each time.
    virtual std::optional<QByteArray> utf8String(const QString &key) const;
    // Stores a string given as UTF-8, as setString does.
    virtual QCoro::Task<bool> setUtf8String(QString key, QByteArray utf8);
    // UTF-8 to text keeping a leading U+FEFF, which QString::fromUtf8 drops:
    // a stored text reads back exactly as it was written.
    static QString textFromUtf8(QByteArrayView utf8);

    QCoro::Task<bool> setString(QString key, QString value) { return setValue(std::move(key), QVariant(value)); }
    QCoro::Task<bool> setBool(QString key, bool value) { return setValue(std::move(key), QVariant(value)); }
    QCoro::Task<bool> setDouble(QString key, double value) { return setValue(std::move(key), QVariant(value)); }
};
