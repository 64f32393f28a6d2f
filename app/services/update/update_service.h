#pragma once

#include "services/update/trusted_update_address.h"
#include "services/update/update_info.h"
#include "services/update/update_status.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class UpdatePackageStore;

// Keeps the desktop build up to date without asking until an update is
// ready: reads the release document, downloads and verifies a newer package,
// and on the user's word hands it to the installer and asks the host to quit.
// Only the service changes its state; the dashboard and the update views
// read it and listen to changed(). It never throws to its callers.
class UpdateService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kReleaseDocument = "app_config/version";
    static constexpr const char *kPlatform = "macos";
    static constexpr const char *kUpdaterChannel = "com.zarqelin.ai/updater";
    static constexpr qint64 kRecheckMs = 30LL * 60 * 1000;

    // What the service takes from the platform and the build. The build's
    // own values are the defaults; tests replace them in test code.
    struct Settings {
        bool selfUpdate = false; // the platform updates itself (the macOS build)
        TrustedUpdateAddress::Predicate isTrusted;
        qint64 minBytes = 5 * 1024 * 1024;
        qint64 maxBytes = 512LL * 1024 * 1024;
        int requestTimeoutMs = 30 * 1000;
        int totalTimeoutMs = 1200 * 1000;
        int installedBuildTimeoutMs = 15 * 1000;
        int documentTimeoutMs = 20 * 1000;
        int channelTimeoutMs = 5 * 1000;
        // Whether the connection is metered; none: never (the desktop).
        std::function<QCoro::Task<bool>()> isMetered;
    };
    static Settings defaultSettings();

    static UpdateService &instance();

    UpdateStatus status() const { return m_status; }
    const std::optional<UpdateInfo> &info() const { return m_info; }
    const std::optional<QString> &error() const { return m_error; }
    bool isBusy() const { return m_busy; }
    bool allowMetered() const { return m_allowMetered; }
    const std::optional<QDateTime> &lastCheck() const { return m_lastCheck; }
    // A verified package waits to be installed.
    bool hasReadyUpdate() const;

    // Checks for a newer release and downloads it; returns at once when the
    // platform does not update itself, a check runs, an installation began,
    // or the last check is recent.
    QCoro::Task<void> checkForUpdatesSilently();
    // True when the application is being replaced and will quit; false with
    // the reason in error().
    QCoro::Task<bool> installNow();
    // Forgets the last check and checks again.
    QCoro::Task<void> retry();
    // Allows downloading over a metered network for this process, then retries.
    QCoro::Task<void> downloadOnMeteredNetwork();

    static bool shouldRecheck(const std::optional<QDateTime> &lastCheck, const QDateTime &now, bool hasReadyUpdate);

    // The package store, made on first use with the updates folder.
    UpdatePackageStore &packageStore();

    static void setSettingsForTests(Settings settings);
    // Shows a state as it is, without any check (pictures and view tests).
    void setStateForTests(UpdateStatus status, std::optional<UpdateInfo> info, std::optional<QString> error);
    static void resetForTests();

    ~UpdateService() override;

signals:
    void changed();

private:
    explicit UpdateService(QObject *parent);
    void notify() { emit changed(); }
    QCoro::Task<void> runCheck();
    QCoro::Task<bool> onMeteredNetwork();

    std::unique_ptr<UpdatePackageStore> m_store;
    bool m_allowMetered = false;
    UpdateStatus m_status = UpdateStatus::idle;
    std::optional<UpdateInfo> m_info;
    std::optional<QString> m_error;
    bool m_busy = false;
    std::optional<QDateTime> m_lastCheck;

    static QPointer<UpdateService> s_instance;
};
