#include "services/auth_failure_reporter.h"

#include "platform/app_info.h"
#include "platform/native_services.h"

namespace {
QString g_version = QStringLiteral("unknown");
QString g_build = QStringLiteral("unknown");
} // namespace

QCoro::Task<void> AuthFailureReporter::loadAppVersion()
{
    std::shared_ptr<AppInfo> info = NativeServices::instance().appInfo;
    if (!info)
        co_return;
    const AppVersionInfo v = co_await info->load();
    if (!v.version.isEmpty())
        g_version = v.version;
    if (!v.buildNumber.isEmpty())
        g_build = v.buildNumber;
}

QString AuthFailureReporter::appVersion() { return g_version; }
QString AuthFailureReporter::buildNumber() { return g_build; }
