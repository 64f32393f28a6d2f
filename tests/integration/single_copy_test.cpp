#include "coro_test.h"
#include "host_program.h"
#include "sample_notes.h"
#include "services/bookmark_service.h"
#include "services/language_gate.h"
#include "sqlite_preferences_store.h"
#include "x_desktop_client.h"
#include "xvfb_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <csignal>

// The program itself, started twice on one data folder: the second start
// hands over to the first and leaves, whose notes stay as they were; a copy
// killed outright does not keep later starts out; one that does not answer
// is reported to the user. On a real X server with a window manager when
// there is one, so that the first copy's window is seen to come forward.
namespace {

XvfbServer *g_server = nullptr;
QString g_problem;

constexpr int kStartLimitMs = 120000; // a first start under the sanitizers
// A start that hands over leaves within a few seconds, also instrumented.
constexpr int kHandOverLimitMs = 10000;
constexpr int kWindowLimitMs = 10000;
constexpr int kQuitLimitMs = 60000;
// The program logs this once its start-up has chosen the first page.
constexpr char kRunning[] = "[SplashScreen] Launch goes to";

QString storePath(const QString &home) { return HostProgram::dataFolder(home) + QStringLiteral("/preferences.sqlite"); }

void storeStrings(const QString &home, const QList<std::pair<QString, QString>> &values)
{
    SqlitePreferencesStore store(storePath(home));
    QVERIFY(awaitTask(store.load()));
    for (const auto &[key, value] : values)
        QVERIFY(awaitTask(store.setString(key, value)));
}

QString notesJson(const QList<BookmarkModel> &notes)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const BookmarkModel &note : notes)
        list.push_back(note.toJson());
    return QString::fromStdString(list.dump());
}

// The ids of the notes in the store's list of nobody's notes, in order.
QStringList storedNoteIds(const QString &home)
{
    SqlitePreferencesStore store(storePath(home));
    if (!awaitTask(store.load()))
        return {QStringLiteral("(store not readable)")};
    const std::optional<QString> text = store.getString(BookmarkService::keyFor(std::nullopt));
    QStringList ids;
    if (!text)
        return ids;
    const auto list = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (!list.is_array())
        return {QStringLiteral("(damaged)")};
    for (const auto &note : list)
        ids << QString::fromStdString(note.value("id", std::string()));
    return ids;
}

QStringList idsOf(const QList<BookmarkModel> &notes)
{
    QStringList ids;
    for (const BookmarkModel &note : notes)
        ids << note.id();
    return ids;
}

} // namespace

class SingleCopyTest : public QObject {
    Q_OBJECT

    // Starts the program on the test's X server when there is one and waits
    // until its start-up has chosen the first page.
    static void startRunning(HostProgram &program)
    {
        if (g_server)
            program.useDisplay(g_server->display());
        QVERIFY(program.start());
        QVERIFY2(program.waitForLog(kRunning, kStartLimitMs), program.log().right(4000).constData());
    }

    // Ends a running program as logging out would, and checks that it ended
    // cleanly.
    static void quit(HostProgram &program)
    {
        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForExit(kQuitLimitMs));
        QVERIFY2(program.exitCode() == 0, program.log().right(4000).constData());
        QVERIFY2(!program.logHasSanitizerReport(), program.log().right(4000).constData());
    }

    // The window of a running program, once the window manager manages it.
    static XDesktopClient::Window windowOf(const XDesktopClient &desktop, const HostProgram &program)
    {
        XDesktopClient::Window window = 0;
        const qint64 pid = program.pid();
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!desktop.windowsOfProcess(pid).isEmpty(), kWindowLimitMs);
            window = desktop.windowsOfProcess(pid).first();
        }();
        return window;
    }

private slots:
    void aSecondStartHandsOverToTheFirst()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QList<BookmarkModel> notes = SampleNotes::all();
        storeStrings(home.path(), {{BookmarkService::keyFor(std::nullopt), notesJson(notes)}});
        if (QTest::currentTestFailed())
            return;

        HostProgram first(home.path());
        startRunning(first);
        if (QTest::currentTestFailed())
            return;
        XDesktopClient desktop;
        XDesktopClient::Window window = 0;
        if (g_server) {
            // Minimised, so that coming forward shows.
            QVERIFY(desktop.connect(g_server->display()));
            window = windowOf(desktop, first);
            QVERIFY(window);
            desktop.iconify(window);
            QTRY_VERIFY_WITH_TIMEOUT(desktop.isIconic(window), kWindowLimitMs);
        }

        HostProgram second(home.path());
        if (g_server)
            second.useDisplay(g_server->display());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(second.start());
        QVERIFY2(second.waitForExit(kHandOverLimitMs), second.log().right(4000).constData());
        qInfo("The second start left after %lld ms", clock.elapsed());
        QVERIFY2(second.exitCode() == 0, second.log().right(4000).constData());
        QVERIFY(second.log().contains("comes forward instead"));
        QVERIFY(!second.logHasSanitizerReport());

        QVERIFY(first.waitForLog("asked this copy to come forward", kWindowLimitMs));
        QVERIFY(first.isRunning());
        if (g_server) {
            QTRY_VERIFY_WITH_TIMEOUT(!desktop.isIconic(window), kWindowLimitMs);
            QTRY_COMPARE_WITH_TIMEOUT(desktop.activeWindow(), window, kWindowLimitMs);
        }

        quit(first);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(storedNoteIds(home.path()), idsOf(notes));
    }

    // kill -9 leaves the lock file behind; the next start takes it over.
    void aCopyKilledOutrightDoesNotKeepTheNextOut()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        HostProgram killed(home.path());
        startRunning(killed);
        if (QTest::currentTestFailed())
            return;
        killed.sendSignal(SIGKILL);
        QVERIFY(killed.waitForExit(kQuitLimitMs));
        QCOMPARE(killed.exitCode(), -1);

        HostProgram next(home.path());
        startRunning(next);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(next.isRunning());
        quit(next);
    }

    // A copy that holds the folder but does not answer (stopped here) is
    // reported in a message, in the saved language, else the system's.
    void aCopyThatDoesNotAnswerIsReported_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("saved English, system Arabic") << QStringLiteral("en") << QStringLiteral("ar_SA.UTF-8")
                                                      << QByteArray("in en");
        QTest::newRow("nothing saved, system Arabic") << QString() << QStringLiteral("ar_SA.UTF-8")
                                                      << QByteArray("in ar");
    }
    void aCopyThatDoesNotAnswerIsReported()
    {
        QFETCH(QString, saved);
        QFETCH(QString, system);
        QFETCH(QByteArray, expected);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        if (!saved.isEmpty()) {
            storeStrings(home.path(), {{QString::fromLatin1(LanguageGate::kLocaleKey), saved}});
            if (QTest::currentTestFailed())
                return;
        }

        HostProgram first(home.path());
        startRunning(first);
        if (QTest::currentTestFailed())
            return;
        first.sendSignal(SIGSTOP);

        HostProgram second(home.path());
        second.setVariable(QStringLiteral("LC_ALL"), system);
        second.setVariable(QStringLiteral("LANG"), system);
        if (g_server)
            second.useDisplay(g_server->display());
        QVERIFY(second.start());
        QVERIFY2(second.waitForLog("Telling the user", kHandOverLimitMs + 5000), second.log().right(4000).constData());
        QVERIFY2(second.log().contains(expected), second.log().right(4000).constData());
        QVERIFY(second.isRunning()); // the message waits for the user
        if (g_server) {
            XDesktopClient desktop;
            QVERIFY(desktop.connect(g_server->display()));
            const XDesktopClient::Window message = windowOf(desktop, second);
            QVERIFY(message);
            QCOMPARE(desktop.title(message), QStringLiteral("Zarqelin AI"));
            desktop.close(message);
            QVERIFY(second.waitForExit(kWindowLimitMs));
            QCOMPARE(second.exitCode(), 1);
        } else {
            second.sendSignal(SIGTERM);
            QVERIFY(second.waitForExit(kWindowLimitMs));
        }
        QVERIFY(!second.logHasSanitizerReport());

        first.sendSignal(SIGCONT);
        quit(first);
    }
};

int main(int argc, char **argv)
{
    // The programs run on the X server; this test only looks at it.
    XvfbServer server;
    if (server.start(QStringLiteral("1440x900"), &g_problem) && server.startWindowManager(&g_problem))
        g_server = &server;
    else
        qWarning("No X server (%s): the programs run on the tests' platform, their windows unseen",
                 qPrintable(g_problem));
    QCoreApplication app(argc, argv);
    SingleCopyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "single_copy_test.moc"
