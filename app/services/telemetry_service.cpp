#include "services/telemetry_service.h"

#include <QDebug>
#include <stdexcept>

TelemetryService &TelemetryService::instance()
{
    static TelemetryService service;
    return service;
}

void TelemetryService::init()
{
    m_initialized = true;
}

void TelemetryService::reportError(const QString &error, const QString &, const QString &context,
                                   const QString &severity, const QVariantMap &)
{
    qDebug().noquote() << "[Telemetry]" << severity << context << error;
}

QString describeException(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
