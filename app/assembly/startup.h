#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class AppFrame;

// Time limits of the start-up steps; tests shorten them.
struct StartupLimits {
    int webRuntimeMs = 25000;
    int configMs = 10000;
    int preferencesMs = 10000;
    int cloudMs = 30000;
    int retryMs = 30000;
};

// Brings the process from nothing to the first screen.
class Startup {
public:
    static const QString kWebRuntimeUnavailable;

    // Runs the start-up sequence once; never throws.
    static QCoro::Task<void> run(AppFrame *frame, StartupLimits limits = {});
    // Telemetry, the app version for sign-in reports, the release error view.
    static void configureAfterCloudInit();
};
