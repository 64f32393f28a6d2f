/*
 * Reduces what Qt tells of the system to one lower-case name, from which label() makes the display
 * form.
 */
#include "core/report_platform.h"

#include <QSysInfo>

namespace ReportPlatform {

QString name()
{
    const QString product = QSysInfo::productType();
    if (product == QLatin1String("macos") || product == QLatin1String("osx"))
        return QStringLiteral("macos");
    if (product == QLatin1String("windows"))
        return QStringLiteral("windows");
    // On Linux the product type is the distribution, such as "ubuntu", so the kernel type is used
    // to get "linux".
    const QString kernel = QSysInfo::kernelType().toLower();
    return kernel.isEmpty() ? QStringLiteral("unknown") : kernel;
}

QString label()
{
    const QString n = name();
    if (n == QLatin1String("macos"))
        return QStringLiteral("macOS");
    if (n == QLatin1String("windows"))
        return QStringLiteral("Windows");
    if (n == QLatin1String("linux"))
        return QStringLiteral("Linux");
    // A name without a display form passes through as it is, "unknown" included.
    return n;
}

} // namespace ReportPlatform
