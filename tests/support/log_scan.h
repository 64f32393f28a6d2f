#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Searches what a run logged for what must never be written down: given
// secrets verbatim, bearer tokens, and e-mail addresses shown in full (an
// address with a masked local part, "a***h@gmail.com", is not one).
namespace LogScan {

struct Finding {
    QString kind; // "secret", "bearer token" or "e-mail address"
    QString match;
    QString line;
};

QList<Finding> scan(const QStringList &lines, const QStringList &secrets);

} // namespace LogScan
