/*
 * Tests each log line against the given secrets and two patterns, and returns each hit together
 * with its whole line.
 */
#include "log_scan.h"

#include <QRegularExpression>

QList<LogScan::Finding> LogScan::scan(const QStringList &lines, const QStringList &secrets)
{
    // At least six token characters must follow the word: "Bearer abc123" is found, "Bearer abc12"
    // is not.
    static const QRegularExpression bearer(QStringLiteral("\\bBearer\\s+[A-Za-z0-9._~+/=-]{6,}"),
                                           QRegularExpression::CaseInsensitiveOption);
    // A local part of address characters only, not glued to a mask: "***h@x.com"
    // holds no address in full.
    static const QRegularExpression email(
        QStringLiteral("(?<![A-Za-z0-9._%+*-])[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}"));
    QList<Finding> found;
    for (const QString &line : lines) {
        // A secret counts once per line however often it occurs there, while the patterns below
        // report each match. Empty secrets are skipped because every line contains the empty
        // string.
        for (const QString &secret : secrets)
            if (!secret.isEmpty() && line.contains(secret))
                found.append({QStringLiteral("secret"), secret, line});
        for (auto it = bearer.globalMatch(line); it.hasNext();)
            found.append({QStringLiteral("bearer token"), it.next().captured(), line});
        for (auto it = email.globalMatch(line); it.hasNext();)
            found.append({QStringLiteral("e-mail address"), it.next().captured(), line});
    }
    return found;
}
