#pragma once

#include <QString>
#include <QStringList>

// The small three-language table of the native-look screens. It has no
// fallback: only its own keys may be asked for.
class NativeCopy {
public:
    // The row's text in the current language. Throws std::invalid_argument
    // (argument "key") for a key the table does not hold: that is a
    // programming error, not something a screen can recover from.
    static QString text(const QString &key);
    static bool has(const QString &key);
    // Every key, in table order.
    static QStringList keys();
};
