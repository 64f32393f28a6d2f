/*
 * Runs the update service from release check to installer handoff against a fake document store, a
 * local HTTP server and a fake installer script. Each test builds a ServiceStage, which fills
 * process-wide slots (native services, service and installer settings, environment variables),
 * then changes one condition before it starts a check, a retry or an installation. The release
 * document supplies the build, address and digest, the server supplies the package, and the script
 * leaves its process id and arguments in a log folder. Tests judge the result by the service's
 * status and by how often the document and package were requested. Since that state belongs to the
 * whole process, conditions must be set after the stage is built and before the call they should
 * affect.
 */
#include "test_files.h"
#include "test_paths.h"
#include "core/loc.h"
#include "core/text_keys.h"
#include "fake_app_info.h"
#include "fake_app_paths.h"
#include "fake_http_server.h"
#include "platform/method_channel.h"
#include "platform/native_services.h"
#include "services/update/desktop_update_installer.h"
#include "services/update/update_package_store.h"
#include "services/update/update_service.h"
#include "task_outcome.h"
#include "test_environment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// Lets QVariant carry the enum, which addColumn and QFETCH need for the status column in outcomes.
Q_DECLARE_METATYPE(UpdateStatus)

namespace {

// The update service on a macOS-like platform: the release document in the
// fake cloud store, the package on the local HTTP server, a fake bundle in a
// temporary folder and the fake installer script.
struct ServiceStage {
    // Members are built in this order and destroyed in reverse, so the environment exists before
    // the folder and server and outlives both.
    TestEnvironment env;
    QTemporaryDir dir;
    FakeHttpServer server;
    std::shared_ptr<FakeAppInfo> appInfo = std::make_shared<FakeAppInfo>();
    QByteArray package;
    QString sha;
    QString log;
    UpdateService::Settings settings;

    ServiceStage()
    {
        package = QByteArray(6000, Qt::Uninitialized);
        // The fixed seed yields the same 6000 bytes in every run, so a failure can be repeated
        // with the same package and digest.
        QRandomGenerator random(11);
        for (char &c : package)
            c = char(random.bounded(256));
        // Taken from the same array the server sends, so the published digest matches the download
        // unless a test changes one of them.
        sha = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
        // Resolves symbolic links in the temporary path, so every path built from root has one
        // spelling. The folder already exists, which canonicalFilePath needs to return anything.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString executable = root + QStringLiteral("/Applications/Zarqelin AI.app/Contents/MacOS/Zarqelin AI");
        // QFile creates no folders, so the bundle's tree has to exist before the empty executable
        // is opened for writing.
        QDir().mkpath(QFileInfo(executable).absolutePath());
        QFile exe(executable);
        exe.open(QIODevice::WriteOnly);
        exe.close();
        appInfo->executable = executable;
        // One below the build 42 that publish() offers by default, so an unchanged stage always
        // has an update to find.
        appInfo->buildNumber = QStringLiteral("41");
        // The pointer is shared, so a test can still change buildNumber or hang on appInfo after
        // construction and the service sees it.
        NativeServices::instance().appInfo = appInfo;
        NativeServices::instance().paths = std::make_shared<FakeAppPaths>(root + QStringLiteral("/support"));

        // Starts from the platform's defaults, so any setting not named below keeps its ordinary
        // value.
        settings = UpdateService::defaultSettings();
        settings.selfUpdate = true; // a macOS-like platform
        const quint16 port = server.port();
        settings.isTrusted = [port](const QUrl &url) {
            return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") && url.port() == port;
        };
        // The 6000-byte package lies between the two size bounds, 4000 and 64000.
        settings.minBytes = 4000;
        settings.maxBytes = 64000;
        settings.requestTimeoutMs = 2000;
        // These three short limits let the scenes that never get an answer finish well within the
        // 10 seconds that check() waits.
        settings.installedBuildTimeoutMs = 300;
        settings.documentTimeoutMs = 300;
        settings.channelTimeoutMs = 300;
        UpdateService::setSettingsForTests(settings);

        DesktopUpdateInstaller::Settings installer;
        installer.scriptSource = TestPaths::fixture(QStringLiteral("update/fake_installer.sh"));
        installer.readyTimeoutMs = 3000;
        installer.pollMs = 20;
        DesktopUpdateInstaller::setSettingsForTests(installer);
        log = root + QStringLiteral("/log");
        QDir().mkpath(log);
        // The script gets its behaviour through the environment, which child processes inherit. A
        // test picks another behaviour by changing the variable before installNow().
        qputenv("ZQ_FAKE_INSTALLER", "ready");
        qputenv("ZQ_FAKE_INSTALLER_LOG", QFile::encodeName(log));

        ScriptedReply reply;
        reply.body = package;
        // 6000 bytes in pieces of 1500 arrive as four chunks, giving the download several moments
        // at which to report progress.
        reply.chunkSize = 1500;
        server.setReply("GET", "/mac/Zarqelin-42.dmg", reply);
        // Has to come after sha is computed, because the document carries the digest.
        publish();
    }
    ~ServiceStage()
    {
        // Environment variables outlive the stage, so they are removed here rather than left for
        // whatever runs next in this process.
        qunsetenv("ZQ_FAKE_INSTALLER");
        qunsetenv("ZQ_FAKE_INSTALLER_LOG");
    }

    // Edits the stage's own settings and hands over the whole set again, so the local server
    // predicate and short limits survive a change to one field.
    void setSettings(const std::function<void(UpdateService::Settings &)> &change)
    {
        change(settings);
        UpdateService::setSettingsForTests(settings);
    }
    // Changes the release document alone: a different path here gets no reply on the server. With
    // withDigest false the sha256 key is absent, not empty.
    void publish(qint64 build = 42, const QString &path = QStringLiteral("/mac/Zarqelin-42.dmg"), bool withDigest = true)
    {
        DocumentData macos{{"build", build},
                           {"url", server.url(path).toString().toStdString()},
                           {"version", "1.4.0"},
                           {"notes", "Catatan kini tersinkron lebih cepat."}};
        if (withDigest)
            macos["sha256"] = sha.toStdString();
        env.documents->put(QStringLiteral("app_config/version"), DocumentData{{"platforms", {{"macos", macos}}}});
    }
    int documentReads() const { return int(env.documents->callsOf(QStringLiteral("get")).size()); }
    // Counts requests for the .dmg path only; a request for any other path would not show up here.
    int packageRequests() const { return int(server.requestsTo("/mac/Zarqelin-42.dmg").size()); }
    UpdateService &service() const { return UpdateService::instance(); }
    void check() { awaitTask(service().checkForUpdatesSilently(), 10000); }
    void becomeReady()
    {
        check();
        QCOMPARE(service().status(), UpdateStatus::readyToInstall);
    }
    // A missing number converts to 0, so a test that expects a value above 0 also proves that the
    // script wrote its process id.
    qint64 installerPid() const { return TestFiles::read(log + QStringLiteral("/install.pid")).toLongLong(); }
    // The script logs one argument per line and the third is the stage folder. With fewer than
    // three lines value(2) gives an empty string instead of failing, so call this after an
    // installation has started.
    QString stage() const
    {
        const QStringList args = QString::fromUtf8(TestFiles::read(log + QStringLiteral("/install.args"))).split(QLatin1Char('\n'));
        return args.value(2);
    }
};

} // namespace

// Each test makes its own ServiceStage, and there are no init or cleanup slots, so a new test
// needs to do the same before it touches the service.
class UpdateServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Linux has no desktop self-update: the check ends before anything.
    void platformWithoutSelfUpdateEndsAtOnce()
    {
        ServiceStage s;
        // The stage has just switched self-update on; putting the defaults back undoes that before
        // the check starts.
        UpdateService::setSettingsForTests(UpdateService::defaultSettings());
        QSignalSpy changes(&s.service(), &UpdateService::changed);
        s.check();
        QCOMPARE(changes.size(), 0);
        QCOMPARE(s.documentReads(), 0);
        QCOMPARE(s.service().status(), UpdateStatus::idle);
    }

    void newerReleaseIsDownloadedAndOffered()
    {
        ServiceStage s;
        QList<UpdateStatus> seen;
        QList<double> progress;
        // The signal also fires for progress, so repeated statuses are folded into one entry.
        // Without this the downloading status could appear several times and the exact comparison
        // of the sequence would fail.
        connect(&s.service(), &UpdateService::changed, this, [&] {
            if (seen.isEmpty() || seen.last() != s.service().status())
                seen << s.service().status();
            if (s.service().info() && s.service().info()->progress)
                progress << *s.service().info()->progress;
        });
        s.check();
        QCOMPARE(seen, (QList<UpdateStatus>{UpdateStatus::checking, UpdateStatus::downloading, UpdateStatus::readyToInstall}));
        const UpdateInfo info = *s.service().info();
        QCOMPARE(info.version, QStringLiteral("1.4.0"));
        QCOMPARE(info.build, qint64(42));
        QCOMPARE(info.notes, QStringLiteral("Catatan kini tersinkron lebih cepat."));
        QVERIFY(info.isReady());
        QCOMPARE(TestFiles::read(*info.localFilePath), s.package);
        QCOMPARE(info.progress, std::optional<double>(1.0));
        QVERIFY(progress.size() >= 3); // reported while the pieces arrived
        QVERIFY(!s.service().isBusy());
        QVERIFY(s.service().lastCheck().has_value());
        QVERIFY(!s.service().error());
    }

    // How one check ends, by what it finds.
    void outcomes_data()
    {
        // The scene selects the one change that outcomes() makes; the other columns are what must
        // hold after the check. Names and types have to match the QFETCH lines.
        QTest::addColumn<QString>("scene");
        QTest::addColumn<UpdateStatus>("status");
        QTest::addColumn<bool>("downloadFailedText");
        QTest::addColumn<int>("packageRequests");
        QTest::addColumn<bool>("hasInfo");
        QTest::newRow("same build installed") << "same-build" << UpdateStatus::idle << false << 0 << false;
        // An installed build that cannot be read as a number does not block the update: the
        // release is downloaded as if it were newer.
        QTest::newRow("installed build not a number") << "odd-installed" << UpdateStatus::readyToInstall << false << 1 << true;
        QTest::newRow("no release document") << "no-document" << UpdateStatus::idle << false << 0 << false;
        QTest::newRow("untrusted package address") << "untrusted" << UpdateStatus::idle << false << 0 << false;
        // Unlike an unreachable document, a release that cannot be used ends in an error, yet
        // before any package request and with no release kept.
        QTest::newRow("release without a digest") << "no-digest" << UpdateStatus::error << true << 0 << false;
        QTest::newRow("an installer package, not a disk image") << "pkg" << UpdateStatus::error << true << 0 << false;
        QTest::newRow("the release document cannot be read") << "document-fails" << UpdateStatus::idle << false << 0 << false;
        QTest::newRow("the release document never comes") << "document-hangs" << UpdateStatus::idle << false << 0 << false;
        QTest::newRow("the installed build never comes") << "app-info-hangs" << UpdateStatus::idle << false << 0 << false;
        // Here the download was attempted, so one request is counted and the release information
        // stays.
        QTest::newRow("the package is missing") << "package-missing" << UpdateStatus::error << true << 1 << true;
    }
    void outcomes()
    {
        QFETCH(QString, scene);
        QFETCH(UpdateStatus, status);
        QFETCH(bool, downloadFailedText);
        QFETCH(int, packageRequests);
        QFETCH(bool, hasInfo);
        ServiceStage s;
        // Applied after the stage is built and before the check. A scene name that matches no
        // branch leaves the stage unchanged and would run as an ordinary successful update.
        if (scene == QLatin1String("same-build"))
            s.appInfo->buildNumber = QStringLiteral("42");
        else if (scene == QLatin1String("odd-installed"))
            s.appInfo->buildNumber = QStringLiteral("1.4.0-beta");
        else if (scene == QLatin1String("no-document"))
            s.env.documents->documents.clear();
        else if (scene == QLatin1String("untrusted"))
            s.setSettings([](UpdateService::Settings &st) { st.isTrusted = [](const QUrl &) { return false; }; });
        else if (scene == QLatin1String("no-digest"))
            s.publish(42, QStringLiteral("/mac/Zarqelin-42.dmg"), false);
        else if (scene == QLatin1String("pkg"))
            s.publish(42, QStringLiteral("/mac/Zarqelin-42.pkg"));
        else if (scene == QLatin1String("document-fails"))
            s.env.documents->mode = FakeCloudDocuments::Mode::Fail;
        else if (scene == QLatin1String("document-hangs"))
            s.env.documents->mode = FakeCloudDocuments::Mode::Hang;
        else if (scene == QLatin1String("app-info-hangs"))
            s.appInfo->hang = true;
        else if (scene == QLatin1String("package-missing"))
            s.server.setReply("GET", "/mac/Zarqelin-42.dmg", ScriptedReply::text(404, "gone"));
        // Created after the scene is set up, so it records just the signals of this check.
        QSignalSpy changes(&s.service(), &UpdateService::changed);
        s.check();
        QCOMPARE(s.service().status(), status);
        QCOMPARE(s.service().error().has_value(), downloadFailedText);
        if (downloadFailedText)
            QCOMPARE(*s.service().error(), Loc::tr(TextKeys::updateDownloadFailed));
        // A failed download keeps the release for the views.
        QCOMPARE(s.service().info().has_value(), hasInfo);
        if (hasInfo)
            QCOMPARE(s.service().info()->version, QStringLiteral("1.4.0"));
        QCOMPARE(s.packageRequests(), packageRequests);
        QVERIFY(!s.service().isBusy());
        // Checks that found nothing, failed or timed out are recorded too, which is what spaces
        // out the following ones.
        QVERIFY(s.service().lastCheck().has_value());
        // The spy stores each emission's arguments; an empty list shows that the signal carries
        // none and listeners must read the service.
        QCOMPARE(changes.last().size(), 0);
        QVERIFY(changes.size() >= 2); // checking, then the end of the check
    }

    void checksAreThirtyMinutesApart()
    {
        ServiceStage s;
        // With the same build installed the service returns to idle, so the interval is the only
        // thing that can hold back the later checks.
        s.appInfo->buildNumber = QStringLiteral("42");
        s.check();
        s.check();
        QCOMPARE(s.documentReads(), 1);
        // Goes to 1,799,000 ms, one second short of the interval, so the next check is refused.
        // The further 1000 ms reaches exactly 1,800,000, which already counts as due. It also
        // shows that a refused check does not restart the interval.
        s.env.clock->advance(30LL * 60 * 1000 - 1000);
        s.check();
        QCOMPARE(s.documentReads(), 1);
        s.env.clock->advance(1000);
        s.check();
        QCOMPARE(s.documentReads(), 2);
    }

    // Coming back to the window after a failed download does not start the
    // same download again and again; the retry button does.
    void aFailedAttemptCountsAsACheck()
    {
        ServiceStage s;
        ScriptedReply package;
        package.body = s.package;
        // Replaces the stage's good reply; the copy prepared above is put back before the retry.
        s.server.setReply("GET", "/mac/Zarqelin-42.dmg", ScriptedReply::text(503, "busy"));
        s.check();
        QCOMPARE(s.service().status(), UpdateStatus::error);
        QCOMPARE(s.packageRequests(), 1);
        s.check();
        s.check();
        QCOMPARE(s.packageRequests(), 1);
        QCOMPARE(s.documentReads(), 1);
        s.server.setReply("GET", "/mac/Zarqelin-42.dmg", package);
        awaitTask(s.service().retry(), 10000);
        QCOMPARE(s.service().status(), UpdateStatus::readyToInstall);
        // One request from the failed attempt and one from the retry, which went ahead although
        // the clock never moved.
        QCOMPARE(s.packageRequests(), 2);
    }

    void aReadyPackageStopsChecks()
    {
        ServiceStage s;
        s.becomeReady();
        // Six hours is far beyond the thirty-minute interval, so it must be the ready package that
        // stops the check.
        s.env.clock->advance(6LL * 3600 * 1000);
        QSignalSpy changes(&s.service(), &UpdateService::changed);
        s.check();
        awaitTask(s.service().retry());
        QCOMPARE(changes.size(), 0);
        QCOMPARE(s.documentReads(), 1);
    }

    void retryWhileACheckRunsOnlyForgetsTheLastCheck()
    {
        ServiceStage s;
        // Long enough for the check to be still running when retry() is called, but below the 300
        // ms document limit, so the check can still succeed.
        s.env.documents->delayMs = 200;
        // A QCoro task runs at once up to its first suspension, so the service is already busy on
        // the next line. The task is kept and awaited later.
        auto running = s.service().checkForUpdatesSilently();
        QVERIFY(s.service().isBusy());
        awaitTask(s.service().retry());
        QVERIFY(!s.service().lastCheck().has_value());
        awaitTask(std::move(running), 10000);
        // One read proves that the retry did not start a second check beside the running one.
        QCOMPARE(s.documentReads(), 1);
        QCOMPARE(s.service().status(), UpdateStatus::readyToInstall);
    }

    void meteredNetworkWaitsForTheUsersWord()
    {
        ServiceStage s;
        // The lambda captures nothing, so the coroutine does not depend on the lambda object
        // staying alive while it runs.
        s.setSettings([](UpdateService::Settings &st) { st.isMetered = []() -> QCoro::Task<bool> { co_return true; }; });
        s.check();
        // The check stops with the release known but nothing fetched, so views can offer the
        // download.
        QCOMPARE(s.service().status(), UpdateStatus::awaitingDownload);
        QVERIFY(s.service().info().has_value());
        QCOMPARE(s.packageRequests(), 0);
        awaitTask(s.service().downloadOnMeteredNetwork(), 10000);
        QVERIFY(s.service().allowMetered());
        QCOMPARE(s.service().status(), UpdateStatus::readyToInstall);
        QCOMPARE(s.packageRequests(), 1);
    }

    void installsAndAsksTheHostToQuit()
    {
        ServiceStage s;
        s.becomeReady();
        int calls = 0;
        // Must be in place before installNow(). The counter rises for every method, so a final
        // count of 1 also rules out calls other than quitForUpdate.
        MethodChannel::named(QString::fromLatin1(UpdateService::kUpdaterChannel))
            ->setHandler([&calls](const QString &method, const QVariant &) {
                ++calls;
                return method == QLatin1String("quitForUpdate") ? MethodResult::success(true) : MethodResult::notImplemented();
            });
        // Collected from the ready state onwards, so the first entry has to be the change to
        // installing.
        QList<UpdateStatus> seen;
        connect(&s.service(), &UpdateService::changed, this, [&] { seen << s.service().status(); });
        QVERIFY(awaitTask(s.service().installNow(), 10000));
        QCOMPARE(calls, 1);
        QCOMPARE(s.service().status(), UpdateStatus::installing);
        QCOMPARE(seen.first(), UpdateStatus::installing);
        QVERIFY(QFile::exists(QDir(DesktopUpdateInstaller::updateDirectory()).filePath(QStringLiteral("pending_install.json"))));
        // The handoff went through, so the stage must lack the mark that hostAnswers() expects
        // after a refusal.
        QVERIFY(!QFile::exists(s.stage() + QStringLiteral("/cancelled")));
        // A second request while installing changes nothing.
        QVERIFY(!awaitTask(s.service().installNow()));
        s.check();
        QCOMPARE(s.documentReads(), 1);
    }

    // Any answer but true leaves the application running: the stage is told,
    // the waiting installer is ended, the package stays for another attempt.
    void hostAnswers_data()
    {
        QTest::addColumn<int>("answer"); // 0 none, 1 false, 2 error, 3 the number 1
        QTest::newRow("no handler") << 0;
        QTest::newRow("false") << 1;
        QTest::newRow("an error") << 2;
        // A plain conversion to bool would accept the number 1; this row requires the answer to be
        // a real boolean.
        QTest::newRow("a number instead of true") << 3;
    }
    void hostAnswers()
    {
        QFETCH(int, answer);
        ServiceStage s;
        s.becomeReady();
        // Answer 0 installs no handler at all, which covers a host that does not listen on the
        // channel.
        if (answer > 0)
            MethodChannel::named(QString::fromLatin1(UpdateService::kUpdaterChannel))
                ->setHandler([answer](const QString &, const QVariant &) {
                    return answer == 1   ? MethodResult::success(false)
                           : answer == 2 ? MethodResult::error(QStringLiteral("busy"))
                                         : MethodResult::success(1);
                });
        // Has to be registered before the call. QTest also fails the test if the message never
        // appears, so this checks the logged error type as well.
        QTest::ignoreMessage(QtDebugMsg, "[Updater] Installation could not start: UpdateStateError");
        QVERIFY(!awaitTask(s.service().installNow(), 10000));
        QCOMPARE(s.service().status(), UpdateStatus::readyToInstall);
        QCOMPARE(s.service().error(), std::optional<QString>(Loc::tr(TextKeys::updateInstallFailed)));
        QVERIFY(s.service().hasReadyUpdate());
        QVERIFY(QFile::exists(*s.service().info()->localFilePath));
        // The stage path comes from the script's log, so it can be read only now that the
        // installer has run.
        QCOMPARE(TestFiles::read(s.stage() + QStringLiteral("/cancelled")), QByteArray("cancelled"));
        const qint64 installer = s.installerPid();
        QVERIFY(installer > 0);
        // The process ends on its own time after installNow() returns, so its end is polled for up
        // to 3 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(TestFiles::processEnded(installer), 3000);
    }

    void aRefusedHandoffKeepsThePackage()
    {
        ServiceStage s;
        s.becomeReady();
        // Set after the download and before the installation, because the script's process
        // receives the environment as it is when started.
        qputenv("ZQ_FAKE_INSTALLER", "reject");
        QVERIFY(!awaitTask(s.service().installNow(), 10000));
        QCOMPARE(s.service().status(), UpdateStatus::readyToInstall);
        QCOMPARE(s.service().error(), std::optional<QString>(Loc::tr(TextKeys::updateInstallFailed)));
        QVERIFY(QFile::exists(*s.service().info()->localFilePath));
    }

    void aChangedPackageIsDownloadedAgain()
    {
        ServiceStage s;
        s.becomeReady();
        QFile file(*s.service().info()->localFilePath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Overwrites the 8 bytes from offset 100 and leaves the length at 6000, so the change
        // shows in the content and not in the size. Closing the file writes it out before the
        // installation reads it.
        file.seek(100);
        file.write("tampered");
        file.close();
        QVERIFY(!awaitTask(s.service().installNow(), 10000));
        QCOMPARE(s.service().status(), UpdateStatus::error);
        QVERIFY(!s.service().info());
        // With the last check forgotten, the next check runs at once although the clock has not
        // moved, and fetches the package a second time.
        QVERIFY(!s.service().lastCheck());
        QCOMPARE(s.service().error(), std::optional<QString>(Loc::tr(TextKeys::updatePackageChanged)));
        s.check();
        QCOMPARE(s.service().status(), UpdateStatus::readyToInstall);
        QCOMPARE(s.packageRequests(), 2);
    }

    void installNowOutsideReadyChangesNothing()
    {
        ServiceStage s;
        // The stage is fresh and no check has run, so the service is idle and a refused
        // installation must not emit a signal.
        QSignalSpy changes(&s.service(), &UpdateService::changed);
        QVERIFY(!awaitTask(s.service().installNow()));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(s.service().status(), UpdateStatus::idle);
    }
};

// Supplies main() with an application object and event loop, which the awaited tasks and the local
// server rely on.
QTEST_MAIN(UpdateServiceTest)
#include "update_service_test.moc"
