#pragma once

#include <QCoro/QCoroTask>
#include <QString>

struct AppVersionInfo {
    QString version;
    QString buildNumber;
};

// Application information: version and build number, and where it runs.
class AppInfo {
public:
    virtual ~AppInfo() = default;
    virtual QCoro::Task<AppVersionInfo> load() = 0;
    virtual QString executablePath() const = 0;
};
