#pragma once

#include "platform/app_info.h"

// Version and build number from the build settings.
class QtAppInfo : public AppInfo {
public:
    QCoro::Task<AppVersionInfo> load() override;
    QString executablePath() const override;
};
