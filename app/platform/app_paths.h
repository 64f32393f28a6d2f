#pragma once

#include <QString>

// The platform's standard folders.
class AppPaths {
public:
    virtual ~AppPaths() = default;
    // The application-support folder of this application (not created here).
    virtual QString applicationSupportDirectory() const = 0;
};
