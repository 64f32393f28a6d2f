#include "services/update/update_service.h"

#include "base/async.h"
#include "core/loc.h"
#include "core/local_clock.h"
#include "core/text_keys.h"
#include "platform/app_info.h"
#include "platform/cloud_documents.h"
#include "platform/method_channel.h"
#include "platform/native_services.h"
#include "services/update/desktop_update_installer.h"
#include "services/update/platform_release.h"
#include "services/update/update_errors.h"
#include "services/update/update_package_store.h"

#include <QCoreApplication>
#include <QDebug>

QPointer<UpdateService> UpdateService::s_instance;

namespace {

UpdateService::Settings &serviceSettings()
{
    static UpdateService::Settings settings = UpdateService::defaultSettings();
    return settings;
}

} // namespace

UpdateService::Settings UpdateService::defaultSettings()
{
    Settings s;
#ifdef Q_OS_MACOS
    s.selfUpdate = true;
#else
    s.selfUpdate = false; // this build does not replace itself
#endif
    s.isTrusted = [](const QUrl &url) { return TrustedUpdateAddress::isTrustedUpdateAddress(url); };
    return s;
}

UpdateService::UpdateService(QObject *parent) : QObject(parent) {}

UpdateService::~UpdateService() = default;

UpdateService &UpdateService::instance()
{
    if (!s_instance)
        s_instance = new UpdateService(QCoreApplication::instance());
    return *s_instance;
}

void UpdateService::setSettingsForTests(Settings settings) { serviceSettings() = std::move(settings); }

void UpdateService::resetForTests()
{
    delete s_instance.data();
    s_instance = nullptr;
    serviceSettings() = defaultSettings();
}

void UpdateService::setStateForTests(UpdateStatus status, std::optional<UpdateInfo> info, std::optional<QString> error)
{
    m_status = status;
    m_info = std::move(info);
    m_error = std::move(error);
    notify();
}

bool UpdateService::hasReadyUpdate() const
{
    return m_status == UpdateStatus::readyToInstall && m_info && m_info->isReady();
}

bool UpdateService::shouldRecheck(const std::optional<QDateTime> &lastCheck, const QDateTime &now, bool hasReadyUpdate)
{
    if (hasReadyUpdate)
        return false;
    if (!lastCheck)
        return true;
    return lastCheck->msecsTo(now) >= kRecheckMs;
}

UpdatePackageStore &UpdateService::packageStore()
{
    if (!m_store) {
        const Settings &s = serviceSettings();
        UpdatePackageStore::Options options;
        options.directory = DesktopUpdateInstaller::updateDirectory();
        options.minBytes = s.minBytes;
        options.maxBytes = s.maxBytes;
        options.requestTimeoutMs = s.requestTimeoutMs;
        options.totalTimeoutMs = s.totalTimeoutMs;
        options.isTrusted = s.isTrusted;
        m_store = std::make_unique<UpdatePackageStore>(options);
    }
    return *m_store;
}

QCoro::Task<bool> UpdateService::onMeteredNetwork()
{
    const auto isMetered = serviceSettings().isMetered;
    if (!isMetered)
        co_return false;
    const bool metered = co_await isMetered();
    co_return metered;
}

QCoro::Task<void> UpdateService::checkForUpdatesSilently()
{
    if (!serviceSettings().selfUpdate || m_busy || m_status == UpdateStatus::installing)
        co_return;
    if (!shouldRecheck(m_lastCheck, zq::localNow(), hasReadyUpdate()))
        co_return;
    m_busy = true;
    m_error.reset();
    m_status = UpdateStatus::checking;
    notify();
    QPointer<UpdateService> self(this);
    co_await runCheck();
    if (!self)
        co_return;
    m_busy = false;
    notify();
}

QCoro::Task<void> UpdateService::runCheck()
{
    const Settings settings = serviceSettings();
    QPointer<UpdateService> self(this);
    bool found = false;
    try {
        const NativeServices &services = NativeServices::instance();
        const std::shared_ptr<AppInfo> appInfo = services.appInfo;
        if (!appInfo)
            throw UpdateStateError("no application information");
        const AppVersionInfo version = co_await zq::withTimeoutOrThrow(appInfo->load(), settings.installedBuildTimeoutMs);
        const qint64 installed = PlatformRelease::parseDecimal(version.buildNumber).value_or(0);

        std::optional<PlatformRelease> release;
        if (const std::shared_ptr<CloudDocuments> documents = services.cloudDocuments) {
            const DocumentSnapshot snapshot = co_await zq::withTimeoutOrThrow(
                documents->getDocument(QString::fromLatin1(kReleaseDocument)), settings.documentTimeoutMs);
            if (snapshot.exists)
                release = PlatformRelease::parse(snapshot.data(), settings.isTrusted);
        }
        if (!self)
            co_return;
        if (!release || release->build <= installed) {
            m_info.reset();
            m_status = UpdateStatus::idle;
            m_lastCheck = zq::localNow();
            co_return;
        }

        found = true;
        if (!release->sha256)
            throw UpdateFormatError("Release is not compatible with verified installation");
        // The release may name other formats; the desktop installs disk images.
        if (PlatformRelease::extensionOf(release->url) != QLatin1String(".dmg"))
            throw UpdateFormatError("Unsupported installer format");
        m_info = UpdateInfo::fromRelease(*release);

        bool metered = false;
        if (!m_allowMetered) {
            const bool answer = co_await onMeteredNetwork();
            metered = answer;
        }
        if (!self)
            co_return;
        if (metered) {
            m_status = UpdateStatus::awaitingDownload;
            m_lastCheck = zq::localNow();
            co_return;
        }

        m_status = UpdateStatus::downloading;
        notify();
        std::function<void(double)> onProgress = [self](double fraction) {
            if (!self || !self->m_info)
                return;
            self->m_info = self->m_info->copyWith(std::nullopt, std::nullopt, fraction);
            self->notify();
        };
        const QString file = co_await packageStore().obtain(release->build, *release->sha256, std::move(onProgress),
                                                            QString::fromLatin1(kPlatform), release->url);
        if (!self)
            co_return;
        if (!m_info)
            m_info = UpdateInfo::fromRelease(*release);
        m_info = m_info->copyWith(true, file, 1.0);
        m_status = UpdateStatus::readyToInstall;
        m_lastCheck = zq::localNow();
    } catch (...) {
        qDebug().noquote() << "[Updater] Check/download failed: " + updateErrorTypeName(std::current_exception());
        if (!self)
            co_return;
        if (found) {
            m_status = UpdateStatus::error;
            m_error = Loc::tr(TextKeys::updateDownloadFailed);
        } else {
            m_status = UpdateStatus::idle;
            m_error.reset();
        }
        // A failed attempt counts as a check too: coming back to the window
        // must not start the same download again at once. retry() does.
        m_lastCheck = zq::localNow();
    }
}

QCoro::Task<bool> UpdateService::installNow()
{
    if (m_status != UpdateStatus::readyToInstall || !m_info || !m_info->isReady())
        co_return false;
    const UpdateInfo info = *m_info;
    const Settings settings = serviceSettings();
    m_status = UpdateStatus::installing;
    m_error.reset();
    notify();
    QPointer<UpdateService> self(this);

    const bool intact = co_await packageStore().verified(*info.localFilePath, info.sha256);
    if (!self)
        co_return false;
    if (!intact) {
        m_info.reset();
        m_status = UpdateStatus::error;
        m_lastCheck.reset();
        m_error = Loc::tr(TextKeys::updatePackageChanged);
        notify();
        co_return false;
    }

    std::optional<QString> stage;
    std::exception_ptr failure;
    try {
        const QString ready =
            co_await DesktopUpdateInstaller::handoff(info.build, info.sha256, info.installerProtocol, *info.localFilePath);
        stage = ready;
        MethodChannel *channel = MethodChannel::named(QString::fromLatin1(kUpdaterChannel));
        const std::optional<MethodResult> answer =
            co_await zq::withTimeout(channel->invoke(QStringLiteral("quitForUpdate")), settings.channelTimeoutMs);
        const bool agreed = answer && answer->kind == MethodResult::Kind::Success
            && answer->value.typeId() == QMetaType::Bool && answer->value.toBool();
        if (!agreed)
            throw UpdateStateError("Application could not close");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The application stays: the waiting installer must not install at
        // the next ordinary quit.
        if (stage)
            DesktopUpdateInstaller::cancelHandoff(*stage);
        qDebug().noquote() << "[Updater] Installation could not start: " + updateErrorTypeName(failure);
        if (!self)
            co_return false;
        m_error = Loc::tr(TextKeys::updateInstallFailed);
        m_status = UpdateStatus::readyToInstall;
        notify();
        co_return false;
    }
    if (!self)
        co_return true;
    notify();
    co_return true;
}

QCoro::Task<void> UpdateService::retry()
{
    m_lastCheck.reset();
    co_await checkForUpdatesSilently();
}

QCoro::Task<void> UpdateService::downloadOnMeteredNetwork()
{
    m_allowMetered = true;
    co_await retry();
}
