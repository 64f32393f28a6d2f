#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>

struct Breadcrumb {
    QString message; // redacted
    QString category;
    QDateTime timestamp;
};

// Extra values of an error record, in the caller's order.
using TelemetryExtra = QList<QPair<QString, QVariant>>;

// Unexpected errors of a signed-in cloud account user go to the cloud error
// log, redacted, one document per error and at most one per error signature
// every 120 s; a short trail of breadcrumbs travels with each. Nothing here
// ever throws to its caller.
class TelemetryService {
public:
    static constexpr int kMaxBreadcrumbs = 20;
    static constexpr qint64 kRepeatWindowMs = 120 * 1000;
    static constexpr int kMaxErrorLength = 2000;
    static constexpr int kMaxContextLength = 300;
    static constexpr int kMaxStackLength = 5000;
    static constexpr const char *kCollection = "client_error_logs";

    static TelemetryService &instance();

    // Installs the handler of the toolkit's critical and fatal messages
    // (chained to the handler before it) and the handler of errors that
    // escape detached coroutines (see zq::runDetached); once per process.
    void init();
    bool initialized() const { return m_initialized; }

    void leaveBreadcrumb(const QString &message, const QString &category);
    QList<Breadcrumb> recentBreadcrumbs() const { return m_breadcrumbs; }

    // Records one error: returns at once, the cloud write runs in the background.
    void reportError(const QString &error, const QString &stack, const QString &context,
                     const QString &severity = QStringLiteral("error"), const TelemetryExtra &extra = {});

    // The handler installed for errors of asynchronous code: reports with the
    // context "unhandled_async_error" (severity "critical") and logs the error,
    // which is what happens to it without telemetry.
    void reportUnhandledAsync(std::exception_ptr error);

    static QString sanitizeData(const QString &text);
    static QString maskEmail(const QString &email);
    static QString computeErrorSignature(const QString &errorText, const QString &context, const QString &stackText);

    // Back to the start values, handlers removed (tests).
    static void resetForTests();

private:
    TelemetryService() = default;

    bool m_initialized = false;
    QList<Breadcrumb> m_breadcrumbs;
    QHash<QString, QDateTime> m_lastSent;
};
