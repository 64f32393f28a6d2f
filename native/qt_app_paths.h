#pragma once

#include "platform/app_paths.h"

// The application's data folder as the host found it at start: its real
// path, or the folder that made it refused.
class QtAppPaths : public AppPaths {
public:
    QtAppPaths(QString dataFolder, QString refused);

    QString applicationSupportDirectory() const override;
    QString refusedFolder() const override { return m_refused; }

private:
    QString m_dataFolder;
    QString m_refused;
};
