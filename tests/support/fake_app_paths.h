#pragma once

#include "platform/app_paths.h"

// Standard folders inside a folder the test owns; `refused` stands for a
// data folder that another user could change.
class FakeAppPaths : public AppPaths {
public:
    explicit FakeAppPaths(QString support) : supportDirectory(std::move(support)) {}
    QString supportDirectory;
    QString refused;
    QString applicationSupportDirectory() const override { return refused.isEmpty() ? supportDirectory : QString(); }
    QString refusedFolder() const override { return refused; }
};
