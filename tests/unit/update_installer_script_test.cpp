// The shipped macOS installer script, checked on Linux: its syntax, shellcheck,
// and its argument checks and steps with the macOS tools replaced by stubs.
#include "test_files.h"
#include "test_paths.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

QString shippedScript() { return TestPaths::source(QStringLiteral("assets/updater/macos_update.sh")); }

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The macOS tools the script names, as small stubs: the disk image "mounts"
// as a folder holding a new bundle with the build and team the test chose.
const QList<QPair<QString, QByteArray>> &stubs()
{
    static const QList<QPair<QString, QByteArray>> list{
        {"HDIUTIL", "#!/bin/sh\n"
                    "case $1 in\n"
                    "attach)\n"
                    "  while [ $# -gt 0 ]; do [ \"$1\" = -mountpoint ] && mount=$2; shift; done\n"
                    "  app=\"$mount/Zarqelin AI.app/Contents\"\n"
                    "  mkdir -p \"$app\"\n"
                    "  printf '%s' \"${ZQ_STUB_BUILD:-42}\" >\"$app/build\"\n"
                    "  printf '%s' \"${ZQ_STUB_TEAM:-ZQTEAM1234}\" >\"$app/team\" ;;\n"
                    "esac\n"
                    "exit 0\n"},
        {"DITTO", "#!/bin/sh\ncp -R \"$1\" \"$2\"\n"},
        {"CODESIGN", "#!/bin/sh\n"
                     "[ \"$1\" = -dv ] || exit 0\n"
                     "printf 'TeamIdentifier=%s\\n' \"$(cat \"$2/Contents/team\")\" >&2\n"},
        {"SHASUM", "#!/bin/sh\nsha256sum \"$3\"\n"},
        {"PLISTBUDDY", "#!/bin/sh\ncat \"${3%/*}/build\"\n"},
        {"XATTR", "#!/bin/sh\nexit 0\n"},
        {"OPEN", "#!/bin/sh\nprintf '%s' \"$1\" >\"$ZQ_STUB_LOG/opened\"\n"},
    };
    return list;
}

// A copy of the shipped script whose macOS tools are the stubs, beside a
// fake installed bundle and a disk image.
struct ScriptStage {
    QTemporaryDir dir;
    QString root;
    QString script;
    QString applications;
    QString bundle;
    QString package;
    QString sha;
    QString log;

    ScriptStage()
    {
        root = QFileInfo(dir.path()).canonicalFilePath();
        QString text = QString::fromUtf8(TestFiles::read(shippedScript()));
        for (const auto &[name, body] : stubs()) {
            const QString stub = root + QStringLiteral("/bin/") + name.toLower();
            TestFiles::write(stub, body, true);
            const QRegularExpression line(QStringLiteral("^%1=/\\S+$").arg(name), QRegularExpression::MultilineOption);
            // The tool's path is one variable at the top of the script.
            if (!text.contains(line))
                qFatal("no %s line in the script", qPrintable(name));
            text.replace(line, name + QLatin1Char('=') + stub);
        }
        script = root + QStringLiteral("/macos_update.sh");
        TestFiles::write(script, text.toUtf8());
        applications = root + QStringLiteral("/Applications");
        bundle = applications + QStringLiteral("/Zarqelin AI.app");
        TestFiles::write(bundle + QStringLiteral("/Contents/build"), "41");
        TestFiles::write(bundle + QStringLiteral("/Contents/team"), "ZQTEAM1234");
        package = root + QStringLiteral("/support/updates/Zarqelin_macos_standard_42.dmg");
        const QByteArray image(4096, 'd');
        TestFiles::write(package, image);
        sha = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
        log = root + QStringLiteral("/log");
        QDir().mkpath(log);
    }

    Run run(const QStringList &arguments, const QStringList &environment = {}, int limitMs = 20000)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZQ_STUB_LOG"), log);
        for (const QString &pair : environment)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/bin/sh"), QStringList{script} + arguments);
        Run r;
        if (!p.waitForFinished(limitMs)) {
            p.kill();
            p.waitForFinished(2000);
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
    QStringList stages() const
    {
        return QDir(applications).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral(".zq-update"));
    }
    // A stage as prepare leaves it, made by hand.
    QString makeStage(const QString &name = QStringLiteral(".zq-update.Ab12Cd34"))
    {
        const QString stage = applications + QLatin1Char('/') + name;
        TestFiles::write(stage + QStringLiteral("/new/Zarqelin AI.app/Contents/build"), "42");
        TestFiles::write(stage + QStringLiteral("/target"), bundle.toUtf8());
        return stage;
    }
};

} // namespace

class UpdateInstallerScriptTest : public QObject {
    Q_OBJECT

private slots:
    void syntaxIsPosix()
    {
        QProcess p;
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-n"), shippedScript()});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardError(), QByteArray());
    }

    void shellcheckFindsNothing()
    {
        const QString shellcheck = QStandardPaths::findExecutable(QStringLiteral("shellcheck"));
        if (shellcheck.isEmpty())
            QSKIP("shellcheck is not installed (scripts/install-deps.sh installs it)");
        QProcess p;
        p.start(shellcheck, {QStringLiteral("--shell=sh"), QStringLiteral("--severity=style"), shippedScript()});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());
    }

    void prepareArguments_data()
    {
        QTest::addColumn<QStringList>("arguments"); // BUNDLE, PACKAGE stand for the stage's paths
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");
        const QString sha = QStringLiteral("SHA");
        QTest::newRow("no step") << QStringList{} << 2 << "usage:";
        QTest::newRow("unknown step") << QStringList{"replace"} << 2 << "usage:";
        QTest::newRow("too few arguments") << QStringList{"prepare", "PACKAGE", "BUNDLE", "42", sha} << 2 << "usage:";
        QTest::newRow("too many arguments") << QStringList{"prepare", "PACKAGE", "BUNDLE", "42", sha, "0", "x"} << 2 << "usage:";
        QTest::newRow("not a bundle") << QStringList{"prepare", "PACKAGE", "/Applications/Zarqelin AI", "42", sha, "0"} << 1
                                      << "not an application bundle";
        QTest::newRow("relative bundle") << QStringList{"prepare", "PACKAGE", "Zarqelin AI.app", "42", sha, "0"} << 1
                                         << "not an application bundle";
        QTest::newRow("on a disk image")
            << QStringList{"prepare", "PACKAGE", "/Volumes/Zarqelin AI/Zarqelin AI.app", "42", sha, "0"} << 1 << "disk image";
        QTest::newRow("bundle missing") << QStringList{"prepare", "PACKAGE", "MISSING", "42", sha, "0"} << 1
                                        << "the bundle is not a folder";
        QTest::newRow("build zero") << QStringList{"prepare", "PACKAGE", "BUNDLE", "0", sha, "0"} << 1 << "invalid build number";
        QTest::newRow("build with a letter") << QStringList{"prepare", "PACKAGE", "BUNDLE", "42a", sha, "0"} << 1
                                             << "invalid build number";
        QTest::newRow("build with a leading zero") << QStringList{"prepare", "PACKAGE", "BUNDLE", "042", sha, "0"} << 1
                                                   << "invalid build number";
        QTest::newRow("build too long") << QStringList{"prepare", "PACKAGE", "BUNDLE", "1234567890123456789", sha, "0"} << 1
                                        << "invalid build number";
        QTest::newRow("digest in capitals") << QStringList{"prepare", "PACKAGE", "BUNDLE", "42", "UPPER", "0"} << 1
                                            << "invalid digest";
        QTest::newRow("digest too short") << QStringList{"prepare", "PACKAGE", "BUNDLE", "42", "SHORT", "0"} << 1
                                          << "invalid digest";
        QTest::newRow("ad-hoc flag") << QStringList{"prepare", "PACKAGE", "BUNDLE", "42", sha, "yes"} << 1 << "invalid ad-hoc flag";
        QTest::newRow("not a disk image") << QStringList{"prepare", "ZIP", "BUNDLE", "42", sha, "0"} << 1 << "not a disk image";
        QTest::newRow("package missing") << QStringList{"prepare", "GONE", "BUNDLE", "42", sha, "0"} << 1 << "package not found";
        QTest::newRow("package is a link") << QStringList{"prepare", "LINK", "BUNDLE", "42", sha, "0"} << 1 << "package not found";
        QTest::newRow("another package") << QStringList{"prepare", "PACKAGE", "BUNDLE", "42", "OTHER", "0"} << 1
                                         << "the package digest differs";
    }
    void prepareArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        ScriptStage s;
        QVERIFY(QFile::link(s.package, s.root + QStringLiteral("/link.dmg")));
        const QMap<QString, QString> values{
            {"PACKAGE", s.package},
            {"BUNDLE", s.bundle},
            {"MISSING", s.applications + QStringLiteral("/Gone.app")},
            {"ZIP", s.root + QStringLiteral("/Zarqelin.zip")},
            {"GONE", s.root + QStringLiteral("/gone.dmg")},
            {"LINK", s.root + QStringLiteral("/link.dmg")},
            {"SHA", s.sha},
            {"UPPER", s.sha.toUpper()},
            {"SHORT", s.sha.left(63)},
            {"OTHER", QString(64, QLatin1Char('0'))},
        };
        for (QString &a : arguments)
            a = values.value(a, a);
        const Run r = s.run(arguments);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(QString::fromUtf8(r.err).contains(reason), r.err.constData());
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(s.stages(), QStringList()); // a refusal leaves no stage
    }

    void prepareStagesTheNewBuild_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("reason"); // empty: prepared
        QTest::newRow("same team, same build") << QStringList{} << "";
        QTest::newRow("another team") << QStringList{"ZQ_STUB_TEAM=OTHERTEAM9"} << "signed by someone else";
        QTest::newRow("no team") << QStringList{"ZQ_STUB_TEAM=not set"} << "signed by someone else";
        QTest::newRow("another build inside") << QStringList{"ZQ_STUB_BUILD=43"} << "holds build 43, not 42";
    }
    void prepareStagesTheNewBuild()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, reason);
        ScriptStage s;
        const Run r = s.run({"prepare", s.package, s.bundle, "42", s.sha, "0"}, environment);
        if (!reason.isEmpty()) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(QString::fromUtf8(r.err).contains(reason), r.err.constData());
            QCOMPARE(s.stages(), QStringList());
            return;
        }
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.endsWith('\n'));
        const QString stage = QString::fromUtf8(r.out).trimmed();
        QCOMPARE(QFileInfo(stage).absolutePath(), s.applications);
        QVERIFY(QFileInfo(stage).fileName().startsWith(QLatin1String(".zq-update.")));
        QCOMPARE(TestFiles::read(stage + QStringLiteral("/target")), s.bundle.toUtf8()); // exactly, no line break
        QCOMPARE(TestFiles::read(stage + QStringLiteral("/new/Zarqelin AI.app/Contents/build")), QByteArray("42"));
        QCOMPARE(TestFiles::read(s.bundle + QStringLiteral("/Contents/build")), QByteArray("41")); // untouched until install
    }

    void installRefusesAStrangeStage_data()
    {
        QTest::addColumn<QString>("stageName");
        QTest::addColumn<QString>("targetText"); // empty: the bundle
        QTest::newRow("target of another bundle") << ".zq-update.Ab12Cd34" << "/Applications/Other.app";
        QTest::newRow("target with a line break") << ".zq-update.Ab12Cd34" << "BUNDLE\n";
        QTest::newRow("not a stage name") << "zq-update.Ab12Cd34" << "";
    }
    void installRefusesAStrangeStage()
    {
        QFETCH(QString, stageName);
        QFETCH(QString, targetText);
        ScriptStage s;
        const QString stage = s.makeStage(stageName);
        if (!targetText.isEmpty())
            TestFiles::write(stage + QStringLiteral("/target"), targetText.replace(QStringLiteral("BUNDLE"), s.bundle).toUtf8());
        const Run r = s.run({"install", stage, s.bundle, QString::number(QCoreApplication::applicationPid()), "42"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(QFile::exists(stage + QStringLiteral("/handoff_failed")));
        QVERIFY(!QFile::exists(stage + QStringLiteral("/ready")));
        QCOMPARE(TestFiles::read(s.bundle + QStringLiteral("/Contents/build")), QByteArray("41"));
    }

    void installReplacesTheBundleOnceTheApplicationHasQuit()
    {
        ScriptStage s;
        const QString stage = s.makeStage();
        QProcess app; // stands in for the application that is about to quit
        app.start(QStringLiteral("/bin/sleep"), {QStringLiteral("1")});
        QVERIFY(app.waitForStarted());
        QProcess installer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZQ_STUB_LOG"), s.log);
        installer.setProcessEnvironment(env);
        installer.start(QStringLiteral("/bin/sh"), {s.script, "install", stage, s.bundle, QString::number(app.processId()), "42"});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(stage + QStringLiteral("/ready")), 5000);
        QCOMPARE(TestFiles::read(s.bundle + QStringLiteral("/Contents/build")), QByteArray("41")); // still waiting
        QVERIFY(app.waitForFinished(5000));
        QVERIFY(installer.waitForFinished(10000));
        QCOMPARE(installer.exitCode(), 0);
        QCOMPARE(TestFiles::read(s.bundle + QStringLiteral("/Contents/build")), QByteArray("42"));
        QCOMPARE(TestFiles::read(stage + QStringLiteral("/previous.app/Contents/build")), QByteArray("41"));
        QCOMPARE(TestFiles::read(stage + QStringLiteral("/status")), QByteArray("installed\n"));
        QCOMPARE(TestFiles::read(s.log + QStringLiteral("/opened")), s.bundle.toUtf8());
    }

    // "cancelled" or SIGTERM while the application still runs: the bundle
    // stays as it is.
    void installStopsWhenCancelled_data()
    {
        QTest::addColumn<bool>("terminate");
        QTest::newRow("cancelled") << false;
        QTest::newRow("terminated") << true;
    }
    void installStopsWhenCancelled()
    {
        QFETCH(bool, terminate);
        ScriptStage s;
        const QString stage = s.makeStage();
        QProcess installer;
        installer.start(QStringLiteral("/bin/sh"),
                        {s.script, "install", stage, s.bundle, QString::number(QCoreApplication::applicationPid()), "42"});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(stage + QStringLiteral("/ready")), 5000);
        if (terminate)
            ::kill(pid_t(installer.processId()), SIGTERM);
        else
            TestFiles::write(stage + QStringLiteral("/cancelled"), "cancelled");
        QVERIFY(installer.waitForFinished(5000));
        QCOMPARE(TestFiles::read(s.bundle + QStringLiteral("/Contents/build")), QByteArray("41"));
        QVERIFY(!QFile::exists(stage + QStringLiteral("/status")));
    }
};

QTEST_GUILESS_MAIN(UpdateInstallerScriptTest)
#include "update_installer_script_test.moc"
