#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Sign-in failure reports to the maker's function.
class AuthFailureReporter {
public:
    // Loads the version and build number that reports carry ("unknown" until then).
    static QCoro::Task<void> loadAppVersion();
    static QString appVersion();
    static QString buildNumber();
};
