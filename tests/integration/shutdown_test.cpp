#include "coro_test.h"
#include "core/preferences.h"
#include "host_session.h"
#include "main_window.h"
#include "platform/preferences_store.h"
#include "sqlite_preferences_store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <csignal>
#include <sys/stat.h>
#include <cstdio>

// The real program's session in a child process (this test program started
// again with ZQ_SHUTDOWN_CHILD set): a preference is written just before the
// session is told to quit, and must be in the store when it is opened again;
// the data folder and the store it leaves are the user's alone.
namespace {

constexpr const char *kChildModeVariable = "ZQ_SHUTDOWN_CHILD";
constexpr const char *kChildValueVariable = "ZQ_SHUTDOWN_VALUE";
constexpr const char *kKey = "zq.test.shutdown";
constexpr int kChildLimitMs = 120000; // start-up of a web engine under the sanitizers

QCoro::Task<void> writeValue(QString value)
{
    PreferencesStore *store = co_await Preferences::obtain();
    if (store)
        co_await store->setString(QString::fromLatin1(kKey), value);
}

int runChild(int argc, char **argv, const QString &mode)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    HostSession session;
    session.start();
    QTimer::singleShot(0, &app, [&session, mode] {
        writeValue(qEnvironmentVariable(kChildValueVariable)); // not awaited
        std::printf("ready %s\n", qPrintable(SqlitePreferencesStore::defaultPath()));
        std::fflush(stdout);
        if (mode == QLatin1String("sigterm"))
            ::raise(SIGTERM);
        else if (mode == QLatin1String("close"))
            session.window()->close();
        // "sigint": the parent sends it once it has read the line above.
    });
    return session.exec();
}

// The mode bits of a file or folder in octal ("600"); "absent" when it does not exist.
QString modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("absent");
    return QString::number(info.st_mode & 07777, 8);
}

} // namespace

class ShutdownTest : public QObject {
    Q_OBJECT

    // Runs the program once under `home` (its data, settings and cache
    // folders), ending it the way `mode` says; gives the store's path.
    static void runSession(const QString &mode, const QTemporaryDir &home, const QString &value, QString *storePath)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildModeVariable), mode);
        environment.insert(QString::fromLatin1(kChildValueVariable), value);
        for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            environment.insert(QString::fromLatin1(variable), home.filePath(QString::fromLatin1(variable)));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());

        QByteArray out;
        while (!out.contains('\n') && child.state() == QProcess::Running && child.waitForReadyRead(kChildLimitMs))
            out += child.readAllStandardOutput();
        out += child.readAllStandardOutput();
        QVERIFY2(out.startsWith("ready "), out.constData());
        *storePath = QString::fromUtf8(out.mid(6, out.indexOf('\n') - 6));
        QVERIFY(storePath->startsWith(home.path()));

        if (mode == QLatin1String("sigint"))
            ::kill(child.processId(), SIGINT);
        QVERIFY(child.waitForFinished(kChildLimitMs));
        const QByteArray errors = child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, errors.right(4000).constData());
        QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.right(4000).constData());
        if (mode != QLatin1String("close"))
            QVERIFY(errors.contains("[Host] Quitting on signal"));
    }

private slots:
    void preferenceWrittenJustBeforeQuittingSurvives_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("SIGTERM") << QStringLiteral("sigterm");
        QTest::newRow("SIGINT from outside") << QStringLiteral("sigint");
        QTest::newRow("window closed") << QStringLiteral("close");
    }
    void preferenceWrittenJustBeforeQuittingSurvives()
    {
        QFETCH(QString, mode);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString value = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QString storePath;
        runSession(mode, home, value, &storePath);
        if (QTest::currentTestFailed())
            return;

        // The next start reads the same file.
        SqlitePreferencesStore store(storePath);
        QVERIFY(awaitTask(store.load()));
        QCOMPARE(store.getString(QString::fromLatin1(kKey)), std::optional<QString>(value));
    }

    void theUsersDataIsTheirsAlone_data()
    {
        QTest::addColumn<bool>("olderBuild");
        QTest::newRow("first start") << false;
        QTest::newRow("after a build that left it open") << true;
    }
    void theUsersDataIsTheirsAlone()
    {
        QFETCH(bool, olderBuild);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString dataFolder = home.filePath(QStringLiteral("XDG_DATA_HOME/Zarqelin/Zarqelin AI"));
        const QString expectedStore = dataFolder + QStringLiteral("/preferences.sqlite");
        if (olderBuild) {
            QVERIFY(QDir().mkpath(dataFolder));
            QVERIFY(::chmod(QFile::encodeName(dataFolder).constData(), 0755) == 0);
            for (const QString &file : QStringList{expectedStore} + SqlitePreferencesStore::journalPaths(expectedStore)) {
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly)); // empty: a new database, empty journals
                f.close();
                QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
            }
        }
        QString storePath;
        runSession(QStringLiteral("close"), home, QStringLiteral("x"), &storePath);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(storePath, expectedStore);
        QCOMPARE(modeOf(dataFolder), QStringLiteral("700"));
        QCOMPARE(modeOf(storePath), QStringLiteral("600"));
        for (const QString &journal : SqlitePreferencesStore::journalPaths(storePath)) {
            const QString mode = modeOf(journal);
            QVERIFY2(mode == QLatin1String("absent") || mode == QLatin1String("600"), qPrintable(journal + ' ' + mode));
        }
    }
};

int main(int argc, char **argv)
{
    const QString mode = qEnvironmentVariable(kChildModeVariable);
    if (!mode.isEmpty())
        return runChild(argc, argv, mode);
    QApplication app(argc, argv);
    ShutdownTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shutdown_test.moc"
