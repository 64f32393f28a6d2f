#pragma once

#include <QCoro/QCoroTask>

// Hand-off to the installer script and confirmation of a finished update.
class DesktopUpdateInstaller {
public:
    // Confirms a finished installation at start; never fails.
    static QCoro::Task<void> confirmStartup();
    // How many times confirmStartup ran in this process (start-up checks).
    static int confirmCalls();
};
