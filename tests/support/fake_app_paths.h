#pragma once

#include "platform/app_paths.h"

// Standard folders inside a folder the test owns.
class FakeAppPaths : public AppPaths {
public:
    explicit FakeAppPaths(QString support) : supportDirectory(std::move(support)) {}
    QString supportDirectory;
    QString applicationSupportDirectory() const override { return supportDirectory; }
};
