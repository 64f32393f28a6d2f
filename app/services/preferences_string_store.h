#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// A failure of a stored list that its caller reports as it stands ("Saved
// data could not be written"). The text never holds stored content or keys.
class SavedDataError : public std::runtime_error {
public:
    explicit SavedDataError(const char *message) : std::runtime_error(message) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// One string value of the registered preferences store, looked up afresh on
// every call. Holds no state.
class PreferencesStringStore {
public:
    static constexpr int kStoreOpenLimitMs = 10000;
    static constexpr const char *kStoreUnavailable = "Saved data is not available";

    // The string under the key; for a list of strings (an older stored
    // form), one JSON array text made from it; nothing for an absent value
    // or any other type. Fails with SavedDataError when the preferences store
    // cannot be opened.
    QCoro::Task<std::optional<QString>> read(QString key) const;

    // Stores the string, first removing a value of another type under the
    // key. The store's success flag; false also when it cannot be opened.
    QCoro::Task<bool> write(QString key, QString value) const;

    // The same, with the text as UTF-8: a store that keeps strings as UTF-8
    // hands over its own bytes, so nothing long is converted on the way.
    QCoro::Task<std::optional<QByteArray>> readUtf8(QString key) const;
    QCoro::Task<bool> writeUtf8(QString key, QByteArray value) const;
};
