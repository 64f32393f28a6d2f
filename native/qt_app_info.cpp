#include "qt_app_info.h"

#include "core/build_config.h"

#include <QCoreApplication>

QCoro::Task<AppVersionInfo> QtAppInfo::load()
{
    const BuildConfig &c = BuildConfig::instance();
    co_return AppVersionInfo{c.appVersion, c.buildNumber};
}

QString QtAppInfo::executablePath() const { return QCoreApplication::applicationFilePath(); }
