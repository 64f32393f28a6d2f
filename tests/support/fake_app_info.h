#pragma once

#include "platform/app_info.h"

#include <QCoreApplication>

// Application information as a test sets it: version, build number and the
// path of the running program.
class FakeAppInfo : public AppInfo {
public:
    QString version = QStringLiteral("1.0.0");
    QString buildNumber = QStringLiteral("1");
    QString executable = QCoreApplication::applicationFilePath();
    bool hang = false; // load() never answers (a time limit must end the wait)
    int loads = 0;

    QCoro::Task<AppVersionInfo> load() override;
    QString executablePath() const override { return executable; }
};
