/*
 * Tests the two halves of a desktop update around DesktopUpdateInstaller: handing a package to an
 * installer script, and confirming and cleaning up when the new build starts. For the first half
 * HandoffStage builds a fake bundle, points the native services and environment variables at it
 * and lets a fake script log its arguments and process id, which the tests read back. For the
 * second half ReceiptStage lays out what a finished installation leaves on disk. Services,
 * settings and environment belong to the whole process, and HandoffStage sets them in its
 * constructor, so a test that wants other settings must apply them after building its stage.
 */
#include "test_files.h"
#include "test_paths.h"
#include "base/async.h"
#include "fake_app_info.h"
#include "fake_app_paths.h"
#include "platform/native_services.h"
#include "services/update/desktop_update_installer.h"
#include "services/update/update_errors.h"
#include "services/update/update_files.h"
#include "task_outcome.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 64 hex digits, the length of a SHA-256 in text. The upper-case half shows that the checksum
// reaches the script and the record in lower case.
const QString kSha = QString(32, QLatin1Char('A')) + QString(32, QLatin1Char('0'));

// Call this after the last file has been written into a folder, because creating an entry sets the
// folder's modification time to the present again.
void setModified(const QString &path, const QDateTime &time)
{
    // Folders too: utimensat works on any entry without opening it.
    struct timespec times[2];
    // Whole seconds only, so times that must sort differently need to lie at least a second apart.
    times[0].tv_sec = times[1].tv_sec = time.toSecsSinceEpoch();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    // AT_SYMLINK_NOFOLLOW changes a link itself and leaves the time of what it points to alone.
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

// A fake application bundle in a temporary folder, the updates folder beside
// it, and the fake installer script with its log.
struct HandoffStage {
    TestEnvironment env;
    QTemporaryDir dir;
    // Shared with NativeServices, so a test can still change the executable after the stage is
    // built and the installer sees the change.
    std::shared_ptr<FakeAppInfo> appInfo = std::make_shared<FakeAppInfo>();
    QString applications;
    QString bundle;
    QString package;
    QString log;

    // The mode selects how the fake script behaves; the bundle name can be replaced to try paths
    // that must be refused.
    explicit HandoffStage(const QString &mode = QStringLiteral("ready"), const QString &bundleName = QStringLiteral("Zarqelin AI.app"))
    {
        // Stage and bundle paths are compared as text later, so links in the temporary path are
        // resolved once, here.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        applications = root + QStringLiteral("/Applications");
        bundle = applications + QLatin1Char('/') + bundleName;
        // The installer is told this path alone and has to find the bundle from it, three levels
        // further up.
        const QString executable = bundle + QStringLiteral("/Contents/MacOS/Zarqelin AI");
        TestFiles::write(executable, "program");
        appInfo->executable = executable;
        appInfo->buildNumber = QStringLiteral("41");
        package = root + QStringLiteral("/support/updates/Zarqelin_macos_standard_42_x.dmg");
        TestFiles::write(package, "package");
        log = root + QStringLiteral("/log");
        // The script logs into this folder, so it has to exist before a hand-off starts.
        QDir().mkpath(log);
        NativeServices::instance().appInfo = appInfo;
        NativeServices::instance().paths = std::make_shared<FakeAppPaths>(root + QStringLiteral("/support"));
        DesktopUpdateInstaller::Settings s;
        s.scriptSource = TestPaths::fixture(QStringLiteral("update/fake_installer.sh"));
        // Preparation may take 5 seconds and the wait for a marker 3 seconds; with a pause of 20
        // ms the latter allows about 150 looks.
        s.prepareTimeoutMs = 5000;
        s.readyTimeoutMs = 3000;
        s.pollMs = 20;
        DesktopUpdateInstaller::setSettingsForTests(s);
        // Child processes inherit the environment, which is how the mode and the log folder reach
        // the script without showing up in its arguments.
        qputenv("ZQ_FAKE_INSTALLER", mode.toLatin1());
        qputenv("ZQ_FAKE_INSTALLER_LOG", QFile::encodeName(log));
    }
    // This body runs before the members are destroyed, so the temporary folder still exists while
    // the waiting installer is told to stop.
    ~HandoffStage()
    {
        DesktopUpdateInstaller::cancelHandoff(QString()); // ends a waiting fake installer
        qunsetenv("ZQ_FAKE_INSTALLER");
        qunsetenv("ZQ_FAKE_INSTALLER_LOG");
    }
    QString updates() const { return DesktopUpdateInstaller::updateDirectory(); }
    QString record() const { return QDir(updates()).filePath(QStringLiteral("pending_install.json")); }
    // The log holds one argument per line. Empty lines are dropped, so an empty argument would not
    // show, and a step that has not run gives an empty list.
    QStringList args(const QString &step) const
    {
        return QString::fromUtf8(TestFiles::read(log + QLatin1Char('/') + step + QStringLiteral(".args"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Text that is no number converts to 0, so 0 stands for a step that has not logged its process
    // id.
    qint64 pid(const QString &step) const { return TestFiles::read(log + QLatin1Char('/') + step + QStringLiteral(".pid")).toLongLong(); }
    // Stage names start with a dot and need the Hidden flag; System also lists links that lead
    // nowhere. The filter matches anywhere in a name, so "zq-update" without the dot is found too.
    QStringList stages() const
    {
        return QDir(applications).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
            .filter(QStringLiteral("zq-update"));
    }
    // The limit of 10 seconds lies above the 5 + 3 seconds the installer may use itself, so its
    // own timeouts are reported before this wait gives up.
    TaskOutcome<QString> handoff(int limitMs = 10000)
    {
        return awaitOutcome(DesktopUpdateInstaller::handoff(42, kSha, 1, package), limitMs);
    }
};

// A bundle, its stage and the record of a finished installation, for the
// start-up confirmation.
struct ReceiptStage {
    QTemporaryDir dir;
    QString applications;
    QString target;
    QString executable;
    QString stage;
    // Only the path; no file exists there until writeRecord or a test creates one.
    QString record;

    ReceiptStage()
    {
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        applications = root + QStringLiteral("/Applications");
        target = applications + QStringLiteral("/Zarqelin AI.app");
        executable = target + QStringLiteral("/Contents/MacOS/Zarqelin AI");
        TestFiles::write(executable, "program");
        // A valid stage: in the same folder as the bundle and with the expected prefix. It is
        // created empty, so without a status file it proves no installation.
        stage = applications + QStringLiteral("/.zq-update.Qx81Lm");
        QDir().mkpath(stage);
        record = root + QStringLiteral("/support/updates/pending_install.json");
    }
    // The build is inserted as raw JSON: 42 becomes a number and "\"42\"" a text. Paths are not
    // escaped, so they must hold no quotes or backslashes.
    void writeRecord(const QString &recordTarget, const QString &recordStage, const QByteArray &build = "42")
    {
        TestFiles::write(record, "{\"target\":\"" + recordTarget.toUtf8() + "\",\"stage\":\"" + recordStage.toUtf8()
                              + "\",\"build\":" + build + ",\"package\":\"/p.dmg\",\"sha256\":\"" + kSha.toLower().toUtf8()
                              + "\",\"parentPid\":7,\"allowAdhocTest\":false}");
    }
};

} // namespace

class UpdateHandoffTest : public QObject {
    Q_OBJECT

private slots:
    void handsOffAndRecordsTheHandoff()
    {
        HandoffStage s;
        const TaskOutcome<QString> out = s.handoff();
        QVERIFY2(!out.failed(), qPrintable(out.message));
        const QString stage = *out.value;
        // The stage must be a direct neighbour of the bundle, in the folder that holds both.
        QCOMPARE(UpdateFiles::parentOf(stage), s.applications);
        QVERIFY(UpdateFiles::nameOf(stage).startsWith(QLatin1String(".zq-update.")));

        const QString script = QDir(s.updates()).filePath(QStringLiteral("macos_update.sh"));
        QCOMPARE(TestFiles::read(script), TestFiles::read(TestPaths::fixture(QStringLiteral("update/fake_installer.sh"))));
        // The log begins with the path the script was started under, so this also shows that the
        // copy in the updates folder ran and not its source.
        QCOMPARE(s.args(QStringLiteral("prepare")),
                 (QStringList{script, "prepare", s.package, s.bundle, "42", kSha.toLower(), "0"}));
        const QString pid = QString::number(QCoreApplication::applicationPid());
        // The install step gets the process id of the application, so that it can tell when the
        // old build has quit. It logs from a process of its own, hence the polling.
        QTRY_COMPARE(s.args(QStringLiteral("install")), (QStringList{script, "install", stage, s.bundle, pid, "42"}));
        QTRY_COMPARE(DesktopUpdateInstaller::installerProcessId(), s.pid(QStringLiteral("install")));

        // The record is compared byte for byte, so the order of the keys and the absence of spaces
        // are part of the expectation.
        const QByteArray expected = "{\"target\":\"" + s.bundle.toUtf8() + "\",\"stage\":\"" + stage.toUtf8()
            + "\",\"build\":42,\"package\":\"" + s.package.toUtf8() + "\",\"sha256\":\"" + kSha.toLower().toUtf8()
            + "\",\"parentPid\":" + pid.toUtf8() + ",\"allowAdhocTest\":false}";
        QCOMPARE(TestFiles::read(s.record()), expected);
        // The temporary name must be gone once the record is in place.
        QVERIFY(!QFile::exists(s.record() + QStringLiteral(".tmp")));
    }

    // An installer that might still read the old script copy keeps reading
    // the old copy: the new one is a new file renamed into place.
    void scriptCopyIsReplacedNotRewritten()
    {
        HandoffStage s;
        const QString script = QDir(s.updates()).filePath(QStringLiteral("macos_update.sh"));
        TestFiles::write(script, "#!/bin/sh\n# the copy of an earlier hand-off\n");
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(script).constData(), &before), 0);
        // Opened before the hand-off but read after it. An open file stays tied to its inode, so a
        // rename over its name leaves the old text readable, while rewriting the file would change
        // it.
        QFile reading(script);
        QVERIFY(reading.open(QIODevice::ReadOnly));
        const TaskOutcome<QString> out = s.handoff();
        QVERIFY2(!out.failed(), qPrintable(out.message));
        QCOMPARE(reading.readAll(), QByteArray("#!/bin/sh\n# the copy of an earlier hand-off\n"));
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(script).constData(), &after), 0);
        // The open handle keeps the old inode in use, so its number cannot be given to the new
        // file and a difference proves a replacement.
        QVERIFY(after.st_ino != before.st_ino);
        QCOMPARE(TestFiles::read(script), TestFiles::read(TestPaths::fixture(QStringLiteral("update/fake_installer.sh"))));
    }

    // An empty executable keeps the one HandoffStage sets, and an empty bundle name stands for the
    // usual one; each row changes one of the two.
    void refusedBundles_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("bundleName");
        QTest::newRow("a mounted disk image") << "/Volumes/Zarqelin AI/Zarqelin AI.app/Contents/MacOS/Zarqelin AI" << "";
        QTest::newRow("not a bundle") << "" << "Zarqelin AI";
        QTest::newRow("a line break in the path") << "" << "Zarqelin\nAI.app";
        QTest::newRow("a carriage return in the path") << "" << "Zarqelin\rAI.app";
    }
    void refusedBundles()
    {
        QFETCH(QString, executable);
        QFETCH(QString, bundleName);
        // A bundle name has to be given to the constructor, because the executable is created
        // below it there.
        HandoffStage s(QStringLiteral("ready"), bundleName.isEmpty() ? QStringLiteral("Zarqelin AI.app") : bundleName);
        if (!executable.isEmpty())
            s.appInfo->executable = executable;
        const TaskOutcome<QString> out = s.handoff();
        QCOMPARE(out.message, QStringLiteral("Run the installed application before updating"));
        QVERIFY(out.failedWith<UpdateFormatError>());
        // The refusal comes before any work: no script is copied and the prepare step does not
        // run.
        QVERIFY(!QFile::exists(QDir(s.updates()).filePath(QStringLiteral("macos_update.sh"))));
        QVERIFY(s.args(QStringLiteral("prepare")).isEmpty());
    }

    // What the prepare step prints: only a real folder beside the bundle,
    // named ".zq-update.", written in its cleaned form and free of control
    // characters, is used.
    void stagingResults_data()
    {
        // The mode makes the fake script print one kind of path; accepted tells whether the
        // hand-off may go on with it.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("beside the bundle, with a line break") << "ready" << true;
        QTest::newRow("the same folder written with a dot") << "dotted" << false;
        QTest::newRow("through a link and back up") << "through-link" << false;
        QTest::newRow("in a folder whose name only starts the same") << "elsewhere" << false;
        QTest::newRow("without the prefix") << "unprefixed" << false;
        QTest::newRow("a link to a folder elsewhere") << "link" << false;
        QTest::newRow("a control character in its name") << "control" << false;
    }
    void stagingResults()
    {
        QFETCH(QString, mode);
        QFETCH(bool, accepted);
        HandoffStage s(mode);
        // "/Applications2" starts with the text "/Applications", so a check by text prefix would
        // take a stage in it for one beside the bundle. Only a comparison of whole folder names
        // tells them apart.
        QVERIFY(QDir().mkpath(s.applications + QStringLiteral("2")));
        const TaskOutcome<QString> out = s.handoff();
        if (accepted) {
            QVERIFY2(!out.failed(), qPrintable(out.message));
            QVERIFY(QFile::exists(s.record()));
            return;
        }
        // All refused rows end in the same message, before a record is written and before the
        // install step starts.
        QCOMPARE(out.message, QStringLiteral("Invalid update staging result"));
        QVERIFY(!QFile::exists(s.record()));
        QVERIFY(s.args(QStringLiteral("install")).isEmpty());
        // Nothing the script made is deleted, least of all through a link.
        if (mode == QLatin1String("link"))
            QCOMPARE(QDir(s.log).entryList({QStringLiteral("real.*")}, QDir::Dirs | QDir::Hidden).size(), 1);
        // In these modes the folder lies beside the bundle, where stages() finds it, and it must
        // still be there after the refusal.
        if (mode == QLatin1String("unprefixed") || mode == QLatin1String("control") || mode == QLatin1String("dotted"))
            QCOMPARE(s.stages().size(), 1);
        // Here the folders lie outside the applications folder and are reached through a link;
        // both must remain.
        if (mode == QLatin1String("through-link"))
            QCOMPARE(QDir(s.log + QStringLiteral("/outside")).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    }

    // The updates folder and what the hand-off writes into it are the
    // user's alone, also under a umask that lets everyone in.
    void updatesFolderIsTheUsersOwn()
    {
        HandoffStage s;
        const QString support = UpdateFiles::parentOf(s.updates());
        // The constructor has already made these folders with ordinary permissions. Without them
        // the hand-off must create both levels itself, and the modes below are its own.
        QVERIFY(QDir(support).removeRecursively()); // the package is only named to the script
        // With a umask of 0 nothing is taken away from the requested mode, so 700 and 600 can only
        // come from the code under test. The old mask is put back before any check can leave the
        // function, as it applies to the whole process.
        const mode_t before = ::umask(0);
        const TaskOutcome<QString> out = s.handoff();
        ::umask(before);
        QVERIFY2(!out.failed(), qPrintable(out.message));
        QCOMPARE(TestFiles::modeOf(UpdateFiles::parentOf(s.updates())), QStringLiteral("700"));
        QCOMPARE(TestFiles::modeOf(s.updates()), QStringLiteral("700"));
        QCOMPARE(TestFiles::modeOf(s.record()), QStringLiteral("600"));
        // The copy has no execute bit, so it has to be run by handing it to a shell; starting it
        // directly would fail.
        QCOMPARE(TestFiles::modeOf(QDir(s.updates()).filePath(QStringLiteral("macos_update.sh"))), QStringLiteral("600"));
    }

    // An updates folder that is a link, or another user's, is not used:
    // no script is copied and nothing runs.
    void foreignUpdatesFolderIsRefused_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a link") << true;
        QTest::newRow("another user's folder") << false;
    }
    void foreignUpdatesFolderIsRefused()
    {
        QFETCH(bool, link);
        HandoffStage s;
        const QString elsewhere = s.dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        if (link) {
            // The constructor made a real folder at this path, and a link cannot be created over
            // it.
            QVERIFY(QDir(s.updates()).removeRecursively()); // the package is only named to the script
            QVERIFY(QFile::link(elsewhere, s.updates()));
        } else if (!TestFiles::giveToAnotherUser(s.updates())) {
            // Changing the owner needs root, so an ordinary run covers the link and skips this
            // row.
            QSKIP("only root can give a folder to another user");
        }
        const auto entries = [](const QString &folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        // Taken after the set-up. For the link this lists the folder behind it, which is empty;
        // for the other row it lists the package written by the constructor.
        const QStringList before = entries(s.updates());
        const TaskOutcome<QString> out = s.handoff();
        QVERIFY(out.failedWith<UpdateFileSystemError>());
        QCOMPARE(entries(s.updates()), before);
        // Nothing may have been written through the link either.
        QCOMPARE(entries(elsewhere), QStringList());
        QVERIFY(s.args(QStringLiteral("prepare")).isEmpty());
    }

    void preparationRejected()
    {
        HandoffStage s(QStringLiteral("reject"));
        // Announced before the hand-off, because the message has to be expected when it is logged;
        // a message that does not appear fails the test. The pattern is tied to the start only, so
        // more text may follow.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[Updater\\] Preparation rejected: package refused")));
        const TaskOutcome<QString> out = s.handoff();
        QCOMPARE(out.message, QStringLiteral("Update package could not be prepared"));
        QVERIFY(out.failedWith<UpdateFileSystemError>());
        QVERIFY(!QFile::exists(s.record()));
    }

    void preparationIsEndedWhenItsTimeRunsOut()
    {
        HandoffStage s(QStringLiteral("hang"));
        // Settings are replaced as a whole, so the script source has to be named again. The 400 ms
        // keep the wait for the hanging script short.
        DesktopUpdateInstaller::Settings settings;
        settings.scriptSource = TestPaths::fixture(QStringLiteral("update/fake_installer.sh"));
        settings.prepareTimeoutMs = 400;
        DesktopUpdateInstaller::setSettingsForTests(settings);
        const TaskOutcome<QString> out = s.handoff();
        QVERIFY(out.failedWith<TimeoutError>());
        const qint64 pid = s.pid(QStringLiteral("prepare"));
        // A process id shows that the script did start; without this the check below could pass
        // for a process that never ran.
        QVERIFY(pid > 0);
        // Giving up on the wait is not enough: the script itself must end, or it would go on
        // working on an update the application has dropped.
        QTRY_VERIFY_WITH_TIMEOUT(TestFiles::processEnded(pid), 3000);
    }

    void installerMarkers_data()
    {
        QTest::addColumn<QString>("mode");
        // The expected message; empty means the hand-off succeeds.
        QTest::addColumn<QString>("error");
        QTest::newRow("ready wins over failed") << "both" << "";
        QTest::newRow("failed") << "failed" << "Installer preparation failed";
        QTest::newRow("never ready") << "never" << "timeout";
    }
    void installerMarkers()
    {
        QFETCH(QString, mode);
        QFETCH(QString, error);
        HandoffStage s(mode);
        const TaskOutcome<QString> out = s.handoff();
        QCOMPARE(out.message, error);
        // The installer is started before its markers are awaited, so it has logged a process id
        // in the failing rows too.
        QTRY_VERIFY(s.pid(QStringLiteral("install")) > 0);
        const qint64 installer = s.pid(QStringLiteral("install"));
        if (error.isEmpty()) {
            // After a successful hand-off the installer has to stay alive, since it waits for the
            // application to quit.
            QVERIFY(!TestFiles::processEnded(installer));
            QCOMPARE(DesktopUpdateInstaller::installerProcessId(), installer);
            return;
        }
        // Record and stage go, and the installer no longer waits to install.
        QVERIFY(!QFile::exists(s.record()));
        // With record and stage gone, a later start finds nothing to confirm and a new hand-off
        // begins afresh.
        QCOMPARE(s.stages(), QStringList());
        // The forgotten process id means a later cancel has no process left to end.
        QCOMPARE(DesktopUpdateInstaller::installerProcessId(), qint64(0));
        QTRY_VERIFY_WITH_TIMEOUT(TestFiles::processEnded(installer), 3000);
    }

    // The installer writes "ready" and then "handoff_failed" at a moment of its
    // own: looked at without a pause, the two writes often fall between the
    // application's looks at the two markers. Every round must see it ready.
    void readyJustBeforeAFailureWins()
    {
        // The order of events is left to chance, so it is tried 40 times. The critical one: a look
        // at "ready" finds nothing, the script writes both markers, and the next look finds
        // "handoff_failed". The result must still be success, so a failure counts only if "ready"
        // is missing afterwards too.
        for (int round = 0; round < 40; ++round) {
            // Built anew in each round: leaving the previous round has cancelled its installer and
            // removed its folder, so no old marker can be seen.
            HandoffStage s(QStringLiteral("both"));
            DesktopUpdateInstaller::Settings settings;
            settings.scriptSource = TestPaths::fixture(QStringLiteral("update/fake_installer.sh"));
            settings.readyTimeoutMs = 3000;
            // Without a pause the looks follow each other closely, which makes it likely that a
            // write falls between two of them.
            settings.pollMs = 0;
            DesktopUpdateInstaller::setSettingsForTests(settings);
            const TaskOutcome<QString> out = s.handoff();
            QVERIFY2(out.message.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(out.message)));
        }
    }

    void cancellingEndsTheWaitingInstaller()
    {
        HandoffStage s;
        const TaskOutcome<QString> out = s.handoff();
        QVERIFY2(!out.failed(), qPrintable(out.message));
        const qint64 installer = s.pid(QStringLiteral("install"));
        DesktopUpdateInstaller::cancelHandoff(*out.value);
        // The marker in the stage tells the installer, and anyone who looks later, that the
        // installation was called off.
        QCOMPARE(TestFiles::read(*out.value + QStringLiteral("/cancelled")), QByteArray("cancelled"));
        QTRY_VERIFY_WITH_TIMEOUT(TestFiles::processEnded(installer), 3000);
        // Cancelling leaves the record. It cannot confirm anything by itself, because that also
        // takes a status of "installed" in the stage.
        QVERIFY(QFile::exists(s.record())); // a later hand-off writes a new one
    }

    void confirmReceipt_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("where"); // how the record names its bundle and stage
        QTest::addColumn<QByteArray>("build");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("installed") << "installed" << "" << QByteArray("42") << true;
        QTest::newRow("installed with a line break") << "installed\n" << "" << QByteArray("42") << true;
        // Confirmation also takes names such as ".zq-update-7", where a dash follows the prefix
        // instead of a dot.
        QTest::newRow("stage named with the short prefix") << "installed" << "short-prefix" << QByteArray("42") << true;
        QTest::newRow("not installed") << "failed" << "" << QByteArray("42") << false;
        QTest::newRow("no status") << "" << "" << QByteArray("42") << false;
        // The record names build 41 while 42 is running, so the record does not describe this
        // start.
        QTest::newRow("the old build again") << "installed" << "" << QByteArray("41") << false;
        // The number has to be a JSON number; the same digits as text are not converted.
        QTest::newRow("build as text") << "installed" << "" << QByteArray("\"42\"") << false;
        QTest::newRow("a copy elsewhere") << "installed" << "other-target" << QByteArray("42") << false;
        QTest::newRow("a bundle whose name only starts the same") << "installed" << "prefix-target" << QByteArray("42") << false;
        QTest::newRow("stage in another folder") << "installed" << "stage-elsewhere" << QByteArray("42") << false;
        QTest::newRow("stage without the prefix") << "installed" << "stage-unprefixed" << QByteArray("42") << false;
        QTest::newRow("stage is a link") << "installed" << "stage-link" << QByteArray("42") << false;
        QTest::newRow("stage reached through a link and back up") << "installed" << "stage-through-link" << QByteArray("42") << false;
        QTest::newRow("stage written with a dot") << "installed" << "stage-dotted" << QByteArray("42") << false;
        QTest::newRow("target written with a dot") << "installed" << "target-dotted" << QByteArray("42") << false;
        QTest::newRow("target with a trailing separator") << "installed" << "target-slash" << QByteArray("42") << false;
    }
    void confirmReceipt()
    {
        QFETCH(QString, status);
        QFETCH(QString, where);
        QFETCH(QByteArray, build);
        QFETCH(bool, confirmed);
        TestEnvironment env;
        ReceiptStage r;
        // Each case starts from a valid pair and spoils at most one path, so a refusal can be
        // traced to that one change. Cases not named below keep both.
        QString target = r.target;
        QString stage = r.stage;
        if (where == QLatin1String("other-target"))
            target = r.applications + QStringLiteral("/Old/Zarqelin AI.app");
        else if (where == QLatin1String("prefix-target"))
            target = r.applications + QStringLiteral("/Zarqelin AI.ap"); // "Zarqelin AI.app" starts with it as text
        else if (where == QLatin1String("short-prefix"))
            stage = r.applications + QStringLiteral("/.zq-update-7");
        else if (where == QLatin1String("stage-elsewhere"))
            stage = r.dir.path() + QStringLiteral("/.zq-update.Qx81Lm");
        else if (where == QLatin1String("stage-unprefixed"))
            stage = r.applications + QStringLiteral("/zq-update.Qx81Lm");
        else if (where == QLatin1String("stage-dotted"))
            stage = r.applications + QStringLiteral("/./.zq-update.Qx81Lm");
        else if (where == QLatin1String("target-dotted"))
            target = r.applications + QStringLiteral("/./Zarqelin AI.app");
        else if (where == QLatin1String("target-slash"))
            target = r.target + QLatin1Char('/');
        // The folder that really receives the status file. For the link cases it differs from the
        // path in the record; the status is readable through that path, so the refusal must rest
        // on the path itself.
        QString statusFolder = stage;
        if (where == QLatin1String("stage-through-link")) {
            // "sub" leads to outside/inner, so "sub/.." is outside.
            const QString outside = r.dir.path() + QStringLiteral("/outside");
            QVERIFY(QDir().mkpath(outside + QStringLiteral("/inner")));
            QVERIFY(QFile::link(outside + QStringLiteral("/inner"), r.applications + QStringLiteral("/sub")));
            statusFolder = outside + QStringLiteral("/.zq-update.Qx81Lm");
            // Cleaned as text, this path becomes the genuine stage beside the bundle, but the file
            // system follows "sub" and ends up in "outside". A check that trusts the cleaned text
            // would look at one folder and use another.
            stage = r.applications + QStringLiteral("/sub/../.zq-update.Qx81Lm");
        }
        if (where == QLatin1String("stage-link")) {
            statusFolder = r.dir.path() + QStringLiteral("/real-stage");
            // The name is right and the place is right; being a link is the one thing wrong with
            // this stage.
            stage = r.applications + QStringLiteral("/.zq-update.link");
            QDir().mkpath(statusFolder);
            QVERIFY(QFile::link(statusFolder, stage));
        }
        QDir().mkpath(statusFolder);
        // An empty status stands for no status file at all, not for an empty one.
        if (!status.isEmpty())
            TestFiles::write(statusFolder + QStringLiteral("/status"), status.toUtf8());
        r.writeRecord(target, stage, build);
        // 42 is the number of the running build. A record that does not fit is no error: the call
        // returns and leaves everything as it was.
        DesktopUpdateInstaller::confirmReceipt(42, r.executable, r.record);
        // The record goes exactly when the installation is confirmed; after a refusal it stays.
        QCOMPARE(QFile::exists(r.record), !confirmed);
        // In the refused link cases this looks behind the link, so a confirmation written through
        // it would be noticed.
        QCOMPARE(TestFiles::read(statusFolder + QStringLiteral("/confirmed")), confirmed ? QByteArray("42") : QByteArray());
        if (confirmed)
            QCOMPARE(TestFiles::modeOf(statusFolder + QStringLiteral("/confirmed")), QStringLiteral("600"));
    }

    // Unlike a record that merely does not fit, one that cannot be understood raises an error. The
    // rows cover the wrong outer type, cut-off text and a field of the wrong type.
    void malformedRecordsFail_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("not an object") << QByteArray("[\"target\"]");
        QTest::newRow("not JSON") << QByteArray("{\"target\":");
        QTest::newRow("target not text") << QByteArray("{\"target\":7}");
    }
    void malformedRecordsFail()
    {
        QFETCH(QByteArray, record);
        TestEnvironment env;
        ReceiptStage r;
        TestFiles::write(r.record, record);
        bool failed = false;
        try {
            DesktopUpdateInstaller::confirmReceipt(42, r.executable, r.record);
        } catch (const UpdateFormatError &) {
            failed = true;
        }
        QVERIFY(failed);
        // The damaged record is left in place, so the failure has removed nothing.
        QVERIFY(QFile::exists(r.record));
    }

    // Three starts in a row on the same folders: without a record, with a damaged one, and with a
    // valid one. Each step relies on what the one before left behind.
    void confirmStartup()
    {
        TestEnvironment env;
        ReceiptStage r;
        auto appInfo = std::make_shared<FakeAppInfo>();
        appInfo->executable = r.executable;
        appInfo->buildNumber = QStringLiteral("42");
        NativeServices::instance().appInfo = appInfo;
        // The support folder has to lead to the place where ReceiptStage expects its record, or
        // each start would look like one without a record.
        NativeServices::instance().paths = std::make_shared<FakeAppPaths>(r.dir.path() + QStringLiteral("/support"));
        // No record: nothing is read.
        awaitTask(DesktopUpdateInstaller::confirmStartup());
        // The counter shows that an ordinary start, with no update behind it, does not even load
        // the application's details.
        QCOMPARE(appInfo->loads, 0);
        // A damaged record: logged, left in place, never thrown.
        TestFiles::write(r.record, "{");
        // confirmReceipt throws for such a record; here the error must end as this one log line,
        // since a damaged file may not keep the application from starting.
        QTest::ignoreMessage(QtDebugMsg, "[Updater] Startup confirmation unavailable: UpdateFormatError");
        awaitTask(DesktopUpdateInstaller::confirmStartup());
        QVERIFY(QFile::exists(r.record));
        // The finished installation.
        TestFiles::write(r.stage + QStringLiteral("/status"), "installed\n");
        // Overwrites the damaged record. The status was written first, so the stage is complete
        // when the record points to it.
        r.writeRecord(r.target, r.stage);
        awaitTask(DesktopUpdateInstaller::confirmStartup());
        QVERIFY(!QFile::exists(r.record));
        QCOMPARE(TestFiles::read(r.stage + QStringLiteral("/confirmed")), QByteArray("42"));
    }

    // One stage of each kind, older than the newest confirmed stage of the
    // target, which always stays: only confirmed stages of the same target
    // are deleted.
    void pruneConfirmedBackups_data()
    {
        QTest::addColumn<QString>("kind");
        // Whether the stage under test is still there after pruning.
        QTest::addColumn<bool>("survives");
        QTest::newRow("confirmed by the installer") << "status-confirmed" << false;
        QTest::newRow("confirmed, status with a line break") << "status-confirmed-newline" << false;
        QTest::newRow("confirmed by the application") << "app-confirmed" << false;
        QTest::newRow("target named in plan.json") << "plan" << false;
        QTest::newRow("installed, not confirmed") << "installed" << true;
        QTest::newRow("another application") << "other-target" << true;
        QTest::newRow("target file with a line break") << "target-newline" << true;
        QTest::newRow("plan.json naming another application") << "plan-other" << true;
        QTest::newRow("no target named") << "no-target" << true;
        QTest::newRow("a link to a confirmed stage") << "link" << true;
        QTest::newRow("not a stage name") << "unprefixed" << true;
        QTest::newRow("the current stage") << "current" << true;
    }
    void pruneConfirmedBackups()
    {
        QFETCH(QString, kind);
        QFETCH(bool, survives);
        TestEnvironment env;
        ReceiptStage r;
        const QDateTime now = QDateTime::currentDateTime();
        // This stage is confirmed and one minute old, the other three days. As the newest one it
        // takes the place that is kept, so the other stage survives only if its own kind protects
        // it.
        const QString keeper = r.applications + QStringLiteral("/.zq-update.keeper");
        TestFiles::write(keeper + QStringLiteral("/status"), "confirmed");
        TestFiles::write(keeper + QStringLiteral("/target"), r.target.toUtf8());
        setModified(keeper, now.addSecs(-60));

        QString other = kind == QLatin1String("unprefixed") ? r.applications + QStringLiteral("/zq-update.old")
                                                            : r.applications + QStringLiteral("/.zq-update.old");
        const QString real = r.dir.path() + QStringLiteral("/real-stage");
        // "other" is the path whose survival is checked, "filled" the folder that gets the files.
        // They differ for the link, where the files lie behind it.
        QString filled = other;
        if (kind == QLatin1String("link")) {
            filled = real;
            QDir().mkpath(real);
            QVERIFY(QFile::link(real, other));
        }
        if (kind == QLatin1String("current")) {
            // The stage passed to the pruning as the current one. It is confirmed and old like the
            // rows that are deleted, so nothing but being current saves it.
            other = r.stage;
            filled = r.stage;
        }
        // A stage counts as confirmed in two ways: its status says so, or the status is
        // "installed" and a "confirmed" file lies beside it. The "installed" kind has the status
        // without that file and must stay.
        const QByteArray status = kind == QLatin1String("installed") || kind == QLatin1String("app-confirmed") ? "installed"
            : kind == QLatin1String("status-confirmed-newline")                                              ? "confirmed\n"
                                                                                                               : "confirmed";
        TestFiles::write(filled + QStringLiteral("/status"), status);
        if (kind == QLatin1String("app-confirmed"))
            TestFiles::write(filled + QStringLiteral("/confirmed"), "41");
        // Exactly one source names the target: the "target" file or plan.json. A line break is
        // tolerated in the status but not here, where the text must equal the path.
        if (kind == QLatin1String("other-target"))
            TestFiles::write(filled + QStringLiteral("/target"), (r.applications + QStringLiteral("/Other.app")).toUtf8());
        else if (kind == QLatin1String("target-newline"))
            TestFiles::write(filled + QStringLiteral("/target"), r.target.toUtf8() + "\n");
        else if (kind == QLatin1String("plan"))
            TestFiles::write(filled + QStringLiteral("/plan.json"), "{\"target\":\"" + r.target.toUtf8() + "\"}");
        else if (kind == QLatin1String("plan-other"))
            TestFiles::write(filled + QStringLiteral("/plan.json"), "{\"target\":\"/Applications/Other.app\"}");
        else if (kind != QLatin1String("no-target"))
            TestFiles::write(filled + QStringLiteral("/target"), r.target.toUtf8());
        // A file some levels down, so the stage can go only if it is removed with all its
        // contents.
        TestFiles::write(filled + QStringLiteral("/previous.app/Contents/Info.plist"), "plist");
        // Done last, because each file written above would have made the folder look new.
        setModified(filled, now.addDays(-3));

        DesktopUpdateInstaller::pruneConfirmedBackups(r.target, r.stage);
        QVERIFY(UpdateFiles::isRealFolder(keeper));
        // A kind that must not be pruned has to survive even though a newer confirmed stage
        // exists.
        QCOMPARE(UpdateFiles::exists(other), survives);
        // The files behind the link must be untouched as well, not just the link.
        if (kind == QLatin1String("link"))
            QCOMPARE(TestFiles::read(real + QStringLiteral("/previous.app/Contents/Info.plist")), QByteArray("plist"));
    }

    // Four confirmed stages of one target compete here, so age alone decides which of them stays.
    void pruningKeepsOnlyTheNewestConfirmedStage()
    {
        TestEnvironment env;
        ReceiptStage r;
        const QDateTime now = QDateTime::currentDateTime();
        QStringList made;
        for (int i = 0; i < 4; ++i) {
            const QString stage = r.applications + QStringLiteral("/.zq-update.s%1").arg(i);
            TestFiles::write(stage + QStringLiteral("/status"), "installed");
            // The builds run from 38 to 41, in the same order as the ages.
            TestFiles::write(stage + QStringLiteral("/confirmed"), QByteArray::number(38 + i));
            TestFiles::write(stage + QStringLiteral("/target"), r.target.toUtf8());
            // i - 10 gives ages of 10, 9, 8 and 7 days, so the last stage made is the newest. It
            // is set after the files, which would reset the time.
            setModified(stage, now.addDays(i - 10));
            made << stage;
        }
        DesktopUpdateInstaller::pruneConfirmedBackups(r.target, r.stage);
        QVERIFY(!UpdateFiles::exists(made[0]));
        QVERIFY(!UpdateFiles::exists(made[1]));
        QVERIFY(!UpdateFiles::exists(made[2]));
        QVERIFY(UpdateFiles::isRealFolder(made[3]));
        // The current stage has no status and no target here, and it is kept in addition to the
        // newest confirmed one.
        QVERIFY(UpdateFiles::isRealFolder(r.stage));
    }
};

QTEST_MAIN(UpdateHandoffTest)
#include "update_handoff_test.moc"
