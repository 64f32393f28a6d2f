#pragma once

#include <QString>

// The platform's standard folders.
class AppPaths {
public:
    virtual ~AppPaths() = default;
    // The application-support folder of this application; empty while it is
    // refused.
    virtual QString applicationSupportDirectory() const = 0;
    // The folder on the way to the application-support folder that another
    // user could change, when there is one: nothing of the user's may be
    // read or written there. Empty when the folder is the user's own.
    virtual QString refusedFolder() const { return QString(); }
};
