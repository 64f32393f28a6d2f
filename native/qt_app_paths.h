#pragma once

#include "platform/app_paths.h"

// The application's data folder as the host found it at start, by its real
// path.
class QtAppPaths : public AppPaths {
public:
    explicit QtAppPaths(QString dataFolder);

    QString applicationSupportDirectory() const override;

private:
    QString m_dataFolder;
};
