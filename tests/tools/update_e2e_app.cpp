// The application of the two-process update test. The test copies it into a
// fake bundle (".../Zarqelin AI.app/Contents/MacOS/"); it reads its build
// number from the bundle's Contents/Resources/build, so the copy inside the
// installed package is the "new build".
//
//   update_e2e_app update PLAN   checks, downloads, hands off to the installer
//                                and quits through the host's updater channel
//   update_e2e_app confirm PLAN  starts like the application and confirms the
//                                installation after its first frame
//
// PLAN is a JSON file: {"support": folder, "port": the package server's port,
// "installer": the test installer script, "releaseUrl", "sha256", "build"}.
// Every wait is bounded; the program prints what happened, one line a step.

#include "assembly/app_entry.h"
#include "base/detached.h"
#include "core/app_frame.h"
#include "base/async.h"
#include "fake_app_paths.h"
#include "fake_cloud_documents.h"
#include "main_window.h"
#include "platform/app_info.h"
#include "platform/native_services.h"
#include "services/telemetry_service.h"
#include "services/update/desktop_update_installer.h"
#include "services/update/update_service.h"
#include "test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

constexpr int kGiveUpMs = 90000;

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Version and build number of the bundle this program runs from.
class BundleAppInfo : public AppInfo {
public:
    QCoro::Task<AppVersionInfo> load() override
    {
        const QString program = QFileInfo(executablePath()).canonicalFilePath();
        QFile build(QFileInfo(program).dir().filePath(QStringLiteral("../Resources/build")));
        const QString number = build.open(QIODevice::ReadOnly) ? QString::fromUtf8(build.readAll()).trimmed() : QString();
        co_return AppVersionInfo{QStringLiteral("1.4.0"), number};
    }
    QString executablePath() const override { return QCoreApplication::applicationFilePath(); }
};

nlohmann::json readPlan(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}

QString text(const nlohmann::json &plan, const char *key)
{
    auto it = plan.find(key);
    return it != plan.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The old build: a release is published, the package waits on the server.
QCoro::Task<void> updateAndQuit(nlohmann::json plan)
{
    UpdateService &service = UpdateService::instance();
    co_await service.checkForUpdatesSilently();
    say(QStringLiteral("status %1").arg(int(service.status())));
    if (service.status() != UpdateStatus::readyToInstall) {
        QCoreApplication::exit(3);
        co_return;
    }
    const bool installing = co_await service.installNow();
    say(QStringLiteral("install %1").arg(installing ? QStringLiteral("true") : QStringLiteral("false")));
    if (!installing)
        QCoreApplication::exit(4);
    // Otherwise the host's channel ends the event loop.
}

int runUpdate(QApplication &app, const nlohmann::json &plan)
{
    NativeServices &services = NativeServices::instance();
    services.appInfo = std::make_shared<BundleAppInfo>();
    services.paths = std::make_shared<FakeAppPaths>(text(plan, "support"));
    auto documents = std::make_shared<FakeCloudDocuments>();
    DocumentData macos{{"build", plan.value("build", 0)},
                       {"url", plan.value("releaseUrl", std::string())},
                       {"version", "1.4.0"},
                       {"sha256", plan.value("sha256", std::string())},
                       {"notes", "Catatan riset kini tersinkron lebih cepat."}};
    documents->put(QStringLiteral("app_config/version"), DocumentData{{"platforms", {{"macos", macos}}}});
    services.cloudDocuments = documents;

    // A macOS-like platform that trusts the local package server.
    UpdateService::Settings settings = UpdateService::defaultSettings();
    settings.selfUpdate = true;
    const int port = plan.value("port", 0);
    settings.isTrusted = [port](const QUrl &url) {
        return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") && url.port() == port;
    };
    UpdateService::setSettingsForTests(settings);
    DesktopUpdateInstaller::Settings installer;
    installer.scriptSource = text(plan, "installer");
    installer.prepareTimeoutMs = 30000;
    installer.readyTimeoutMs = 20000;
    DesktopUpdateInstaller::setSettingsForTests(installer);

    MainWindow window; // the host end of the updater channel
    QTimer::singleShot(0, &app, [plan] { zq::runDetached(updateAndQuit(plan)); });
    QTimer::singleShot(kGiveUpMs, &app, [] { QCoreApplication::exit(9); });
    const int code = app.exec();
    if (code == 0)
        say(QStringLiteral("quit"));
    zarqelinShutdown();
    return code;
}

// The new build: starts like the application; the first frame asks for the
// confirmation, which this waits for.
int runConfirm(QApplication &app, const nlohmann::json &plan)
{
    int code = 0;
    {
        TestEnvironment env;
        NativeServices::instance().appInfo = std::make_shared<BundleAppInfo>();
        NativeServices::instance().paths = std::make_shared<FakeAppPaths>(text(plan, "support"));
        const QString record = QDir(DesktopUpdateInstaller::updateDirectory()).filePath(QStringLiteral("pending_install.json"));
        AppFrame frame;
        frame.resize(920, 900);
        frame.show();
        StartupLimits limits;
        limits.webRuntimeMs = limits.configMs = limits.preferencesMs = limits.cloudMs = 2000;
        zarqelinMain(&frame, limits);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (QFile::exists(record))
                return;
            say(QStringLiteral("confirmed"));
            QCoreApplication::exit(0);
        });
        poll.start(50);
        QTimer::singleShot(kGiveUpMs, &app, [] { QCoreApplication::exit(9); });
        code = app.exec();
        poll.stop();
    }
    zarqelinShutdown();
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const nlohmann::json plan = readPlan(args.value(2));
    if (args.size() < 3 || !plan.is_object()) {
        std::fputs("usage: update_e2e_app update|confirm PLAN\n", stderr);
        return 2;
    }
    if (args.at(1) == QLatin1String("update"))
        return runUpdate(app, plan);
    if (args.at(1) == QLatin1String("confirm"))
        return runConfirm(app, plan);
    return 2;
}
