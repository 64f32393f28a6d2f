#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

// Anonymous sign-in and page-load failure reports to the maker's function.
// Every value passes the strict sanitiser; each stage and code goes out at
// most once per run.
class AuthFailureReporter {
public:
    using Fields = QList<QPair<QString, QString>>;

    static constexpr int kReportTimeoutMs = 5000;
    static constexpr int kVersionLoadLimitMs = 10000;
    static constexpr const char *kPath = "/reportAuthFailure";

    // Loads the version and build number that reports carry ("unknown" until
    // then, and when a value does not pass the sanitiser).
    static QCoro::Task<void> loadAppVersion();
    static QString appVersion();
    static QString buildNumber();

    // `value` when the whole of it matches ^[a-zA-Z0-9_.:-]{1,80}$, else "unknown".
    static QString sanitize(const QString &value);
    // The common fields, in report order.
    static Fields payload(const QString &code, const QString &stage);

    // Posts the report unless this stage and code went out in this run.
    static void reportOnce(const QString &code, const QString &stage);
    // Posts the report; returns at once, the outcome is ignored.
    static void report(const QString &code, const QString &stage);

    static void resetForTests();
};
