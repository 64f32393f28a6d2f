// One update across two processes: the installed build checks, downloads
// over the local server, hands the package to the installer and quits
// through the host's updater channel; the installer swaps the bundles; the
// new build confirms the installation at its start.
#include "test_files.h"
#include "test_paths.h"
#include "fake_http_server.h"
#include "test_environment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include <csignal>

namespace {

// Two minutes for each child, in milliseconds. A child that ends earlier costs nothing extra,
// because the wait returns as soon as the process has stopped.
constexpr int kChildLimitMs = 120000;

// A bundle holding the test program and its build number.
void makeBundle(const QString &bundle, const QByteArray &build)
{
    const QString program = bundle + QStringLiteral("/Contents/MacOS/update_e2e_app");
    // QFile::copy creates no folders, so the whole Contents/MacOS path has to exist before the
    // program is copied.
    QVERIFY(QDir().mkpath(QFileInfo(program).absolutePath()));
    // QFile::copy refuses to overwrite, so a bundle path can be filled once per temporary folder.
    QVERIFY(QFile::copy(TestPaths::siblingProgram(QStringLiteral("update_e2e_app")), program));
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    // The build number is a plain file beside the same executable, so reading it back tells which
    // of the two bundles sits at a path.
    TestFiles::write(bundle + QStringLiteral("/Contents/Resources/build"), build);
}

// Runs a child while this process's event loop serves the package; ends it
// if it outlives its limit.
struct Child {
    QProcess process;
    QByteArray output;
    // Stays false when the start fails or the time runs out, so callers check it before they trust
    // the exit code or the output.
    bool finished = false;

    void run(const QString &program, const QStringList &arguments)
    {
        // Error output goes straight to the test's own log; only standard output is collected,
        // because the callers compare it with fixed lines.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        // The fake server lives in this thread. A blocking waitForFinished would stop its event
        // loop, and the child's download would stall until the limit.
        finished = QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning; }, kChildLimitMs);
        if (!finished) {
            process.kill();
            process.waitForFinished(5000);
        }
        // Also read after a kill, so that a failed check can print how far the child came.
        output = process.readAllStandardOutput();
    }
};

} // namespace

class UpdateE2eTest : public QObject {
    Q_OBJECT

private slots:
    void anUpdateIsInstalledAndConfirmedAcrossTwoProcesses()
    {
        TestEnvironment env;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The hand-off record is compared with these paths as text. A temporary folder is often
        // reached through a link, as /var is on macOS, so the links are resolved first.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString bundle = root + QStringLiteral("/Applications/Zarqelin AI.app");
        makeBundle(bundle, "41");

        // The package: a tar archive of the new bundle, padded past the
        // smallest size the store accepts.
        const QString next = root + QStringLiteral("/release/Zarqelin AI.app");
        makeBundle(next, "42");
        // 5 MiB plus 4096 bytes is 5246976 bytes, and the archive around it is larger still. The
        // bytes may start uninitialized because the loop below sets each of them.
        QByteArray padding(5 * 1024 * 1024 + 4096, Qt::Uninitialized);
        // The fixed seed gives the same padding in every run.
        QRandomGenerator random(5);
        for (char &c : padding)
            c = char(random.bounded(256));
        TestFiles::write(next + QStringLiteral("/Contents/Resources/padding"), padding);
        QProcess tar;
        // With -C the archive entries start at "Zarqelin AI.app" instead of carrying the path of
        // the temporary folder.
        tar.start(QStringLiteral("tar"), {QStringLiteral("-cf"), root + QStringLiteral("/package.tar"), QStringLiteral("-C"),
                                          root + QStringLiteral("/release"), QStringLiteral("Zarqelin AI.app")});
        QVERIFY(tar.waitForFinished(30000));
        QCOMPARE(tar.exitCode(), 0);
        const QByteArray package = TestFiles::read(root + QStringLiteral("/package.tar"));
        const QString sha = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());

        FakeHttpServer server;
        ScriptedReply reply;
        reply.body = package;
        reply.headers = {{"Content-Type", "application/x-apple-diskimage"}};
        // With chunks of 512 KiB the body is more than ten chunks long, so the download does not
        // fit into one.
        reply.chunkSize = 512 * 1024;
        server.setReply("GET", "/mac/Zarqelin-42.dmg", reply);

        const QString support = root + QStringLiteral("/support");
        // Both children get this same plan; the address and checksum in it are those of the
        // package served above.
        nlohmann::json plan{{"support", support.toStdString()},
                            {"port", server.port()},
                            {"installer", TestPaths::fixture(QStringLiteral("update/e2e_installer.sh")).toStdString()},
                            {"releaseUrl", server.url(QStringLiteral("/mac/Zarqelin-42.dmg")).toString().toStdString()},
                            {"sha256", sha.toStdString()},
                            {"build", 42}};
        const QString planFile = root + QStringLiteral("/plan.json");
        TestFiles::write(planFile, QByteArray::fromStdString(plan.dump()));
        const QString program = bundle + QStringLiteral("/Contents/MacOS/update_e2e_app");

        // The installed build.
        Child old;
        old.run(program, {QStringLiteral("update"), planFile});
        QVERIFY2(old.finished, old.output.constData());
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(old.process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(old.process.exitCode() == 0, old.output.constData());
        // The two lines must be adjacent and in this order: the installation is reported first,
        // then the request to quit.
        QVERIFY2(old.output.contains("install true\nquit\n"), old.output.constData());
        QCOMPARE(server.requestsTo("/mac/Zarqelin-42.dmg").size(), 1);

        const QString updates = support + QStringLiteral("/updates");
        const QString record = updates + QStringLiteral("/pending_install.json");
        const QByteArray recordBytes = TestFiles::read(record);
        // With exceptions turned off, damaged text gives a discarded value; the object check then
        // fails and prints the raw bytes.
        const auto handoff = nlohmann::json::parse(recordBytes.toStdString(), nullptr, false);
        QVERIFY2(handoff.is_object(), recordBytes.constData());
        QCOMPARE(QString::fromStdString(handoff.value("target", std::string())), bundle);
        QCOMPARE(handoff.value("build", 0), 42);
        const QString stage = QString::fromStdString(handoff.value("stage", std::string()));
        const QString verifiedPackage = QString::fromStdString(handoff.value("package", std::string()));
        // The file named in the record must hold the served bytes, complete and unchanged.
        QCOMPARE(TestFiles::read(verifiedPackage), package);

        // The installer swaps the bundles once the old build has quit.
        QTRY_COMPARE_WITH_TIMEOUT(TestFiles::read(stage + QStringLiteral("/status")), QByteArray("installed\n"), 30000);
        QCOMPARE(TestFiles::read(bundle + QStringLiteral("/Contents/Resources/build")), QByteArray("42"));
        // The replaced bundle is kept inside the stage, not deleted by the swap.
        QCOMPARE(TestFiles::read(stage + QStringLiteral("/previous.app/Contents/Resources/build")), QByteArray("41"));

        // The new build starts and confirms.
        Child fresh;
        // The path is the one the old build ran from, but the program there now came out of the
        // package.
        fresh.run(program, {QStringLiteral("confirm"), planFile});
        QVERIFY2(fresh.finished, fresh.output.constData());
        QVERIFY2(fresh.process.exitCode() == 0, fresh.output.constData());
        QVERIFY2(fresh.output.contains("confirmed\n"), fresh.output.constData());
        // Confirmation removes the record, and the build number left in the stage is the trace
        // that stays.
        QVERIFY(!QFile::exists(record));
        QCOMPARE(TestFiles::read(stage + QStringLiteral("/confirmed")), QByteArray("42"));
        QVERIFY(QFile::exists(verifiedPackage)); // kept until a newer one replaces it
    }
};

QTEST_MAIN(UpdateE2eTest)
#include "update_e2e_test.moc"
