#pragma once

#include <QString>
#include <QVariantMap>
#include <exception>

// Error records and breadcrumbs for the cloud error log.
class TelemetryService {
public:
    static TelemetryService &instance();

    // Installs the handlers for toolkit errors and errors of asynchronous code.
    void init();
    bool initialized() const { return m_initialized; }

    void reportError(const QString &error, const QString &stack, const QString &context,
                     const QString &severity = QStringLiteral("error"), const QVariantMap &extra = {});

private:
    bool m_initialized = false;
};

// Text of a caught exception, for logs and reports.
QString describeException(std::exception_ptr error);
