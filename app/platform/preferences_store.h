#pragma once

#include <QCoro/QCoroTask>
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

    bool contains(const QString &key) const { return value(key).isValid(); }
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    // A double; an integer is widened, any other type reads as absent.
    std::optional<double> getDouble(const QString &key) const;

    QCoro::Task<bool> setString(QString key, QString value) { return setValue(std::move(key), QVariant(value)); }
    QCoro::Task<bool> setBool(QString key, bool value) { return setValue(std::move(key), QVariant(value)); }
    QCoro::Task<bool> setDouble(QString key, double value) { return setValue(std::move(key), QVariant(value)); }
};
