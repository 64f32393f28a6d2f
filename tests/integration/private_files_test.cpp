#include "coro_test.h"
#include "host_program.h"
#include "services/auth_state.h"
#include "services/language_gate.h"
#include "services/onboarding_gate.h"
#include "services/persistent_google_session.h"
#include "sqlite_preferences_store.h"
#include "xvfb_server.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

// The program started with a file mode mask that lets everybody read and
// write what it creates (umask 000), as a desktop session or a shell may
// have it: everything it and the libraries it loads write under the home
// folder is the user's alone. On a real X server when there is one, as on a
// desktop; the start-up restores a web session, so the web engine loads.
namespace {

XvfbServer *g_server = nullptr;

constexpr int kStartLimitMs = 120000; // a first start under the sanitizers
constexpr int kQuitLimitMs = 60000;

// The mask of a running process, as the kernel reports it ("0077").
QByteArray umaskOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return "(unknown)";
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Umask:"))
            return line.mid(6).trimmed();
    }
    return "(unknown)";
}

// Every file and folder under `root` that others may read, write or enter,
// with its mode.
QStringList openToOthers(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISLNK(info.st_mode))
            continue;
        if (info.st_mode & (S_IRWXG | S_IRWXO))
            found << QStringLiteral("%1 %2").arg(QString::number(info.st_mode & 07777, 8), path.mid(root.size()));
    }
    return found;
}

// Fails the test with the list when something under `root` is open to others.
void verifyPrivate(const QString &root)
{
    const QStringList open = openToOthers(root);
    QVERIFY2(open.isEmpty(), qPrintable(open.join(QLatin1Char('\n'))));
}

} // namespace

class PrivateFilesTest : public QObject {
    Q_OBJECT
private slots:
    void whatTheProgramWritesIsTheUsersAlone()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        {
            // A signed-in web session to restore: the start-up reads its
            // cookies, which loads the web engine.
            const QString email = QStringLiteral("student@example.com");
            SqlitePreferencesStore store(HostProgram::dataFolder(home.path()) + QStringLiteral("/preferences.sqlite"));
            QVERIFY(awaitTask(store.load()));
            QVERIFY(awaitTask(store.setString(QString::fromLatin1(LanguageGate::kLocaleKey), QStringLiteral("en"))));
            QVERIFY(awaitTask(store.setBool(QString::fromLatin1(LanguageGate::kChosenKey), true)));
            QVERIFY(awaitTask(store.setBool(QString::fromLatin1(OnboardingGate::kSeenKey), true)));
            QVERIFY(awaitTask(store.setBool(QString::fromLatin1(auth_state::kWebSessionActive), true)));
            QVERIFY(awaitTask(store.setString(QString::fromLatin1(PersistentGoogleSession::kOwnerKey), email)));
            QVERIFY(awaitTask(store.setString(QString::fromLatin1(PersistentGoogleSession::kVerifiedOwnerKey), email)));
        }
        verifyPrivate(home.path());

        HostProgram program(home.path());
        program.useUmask(0);
        if (g_server)
            program.useDisplay(g_server->display());
        QVERIFY(program.start());
        QVERIFY2(program.waitForLog("[SplashScreen] Launch goes to /dashboard", kStartLimitMs),
                 program.log().right(4000).constData());
        QVERIFY2(program.log().contains("[WebView] Web engine loaded"), program.log().right(4000).constData());
        verifyPrivate(home.path());
        QCOMPARE(umaskOf(program.pid()), QByteArray("0077"));

        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForExit(kQuitLimitMs));
        QVERIFY2(program.exitCode() == 0, program.log().right(4000).constData());
        QVERIFY2(!program.logHasSanitizerReport(), program.log().right(4000).constData());
        verifyPrivate(home.path());
    }
};

int main(int argc, char **argv)
{
    XvfbServer server;
    QString problem;
    if (server.start(QStringLiteral("1440x900"), &problem))
        g_server = &server;
    else
        qWarning("No X server (%s): the program runs on the tests' platform", qPrintable(problem));
    QCoreApplication app(argc, argv);
    PrivateFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "private_files_test.moc"
