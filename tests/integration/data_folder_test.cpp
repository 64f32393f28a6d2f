#include "base/detached.h"
#include "core/app_frame.h"
#include "core/text_table.h"
#include "host_session.h"
#include "main_window.h"
#include "platform/native_services.h"
#include "platform/page_controller.h"
#include "platform/web_view_platform.h"
#include "sample_notes.h"
#include "screens/initialization_failure_app.h"
#include "services/bookmark_service.h"
#include "test_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <sys/stat.h>

// The real program, started in a child process (this test program again,
// with ZQ_DATA_FOLDER_CHILD set) under a home folder the test lays out: a
// home reached through a link keeps the notes saved in it across a restart;
// a data folder that another user could change stops start-up with the
// reason in the window, and nothing is written, the web profile included.
class WebViewPlatform;
// The program loads the web engine from the file beside it; this program has
// it linked in instead, where the program's runtime finds it too.
extern "C" WebViewPlatform *zqCreateWebViewPlatform(const QString &storageRoot);
WebViewPlatform *(*volatile g_linkedEngine)(const QString &) = &zqCreateWebViewPlatform;

namespace {

constexpr const char *kChildModeVariable = "ZQ_DATA_FOLDER_CHILD";
constexpr int kChildLimitMs = 120000; // start-up of a web engine under the sanitizers
constexpr int kStartLimitMs = 60000;
const QString kDataBelowHome = QStringLiteral(".local/share/Zarqelin/Zarqelin AI");

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QCoro::Task<void> saveNote(QPointer<MainWindow> window)
{
    const BookmarkModel note = SampleNotes::personalNote();
    try {
        co_await BookmarkService::instance().addBookmark(note);
        say(QStringLiteral("saved ") + note.id());
    } catch (...) {
        say(QStringLiteral("not saved: ") + describeException(std::current_exception()));
    }
    if (window)
        window->close();
}

QCoro::Task<void> listNotes(QPointer<MainWindow> window)
{
    try {
        const QList<BookmarkModel> notes = co_await BookmarkService::instance().getBookmarks();
        for (const BookmarkModel &note : notes)
            say(QStringLiteral("note ") + note.id());
    } catch (...) {
        say(QStringLiteral("not read: ") + describeException(std::current_exception()));
    }
    if (window)
        window->close();
}

// As the splash and the first page do: the cookies are read, so the web
// engine starts with its profile, and a page keeps something in its storage.
void useWebEngine()
{
    const std::shared_ptr<WebViewPlatform> web = NativeServices::instance().webView;
    web->cookies();
    const std::unique_ptr<PageController> page = web->createPage();
    if (!page) {
        say(QStringLiteral("no page"));
        return;
    }
    QSignalSpy finished(page.get(), &PageController::loadFinished);
    page->setHtml(QStringLiteral("<!doctype html><script>localStorage.setItem('seen', '1')</script>"),
                  QUrl(QStringLiteral("https://notebook.test/")));
    say(finished.wait(20000) ? QStringLiteral("page loaded") : QStringLiteral("page not loaded"));
}

// Once start-up has put its application in the window: says which and
// what the failure panel says, uses the web engine (but to read the notes),
// then saves a note ("save"), lists the notes ("read") or does nothing more
// ("look"), and closes the window.
int runChild(int argc, char **argv, const QByteArray &mode)
{
    if (!g_linkedEngine)
        return 2;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    HostSession session;
    session.start();
    QTimer::singleShot(0, &app, [&session, mode] {
        AppFrame *frame = session.window()->frame();
        if (!QTest::qWaitFor([frame] { return frame->application() != nullptr; }, kStartLimitMs)) {
            say(QStringLiteral("no application"));
            session.window()->close();
            return;
        }
        say(QStringLiteral("shows ") + QString::fromLatin1(frame->application()->metaObject()->className()));
        if (auto *failure = qobject_cast<InitializationFailureApp *>(frame->application())) {
            QString message = failure->message();
            say(QStringLiteral("title ") + failure->title());
            say(QStringLiteral("message ") + message.remove(QChar(0x200B)));
        }
        if (mode != "read")
            useWebEngine();
        QPointer<MainWindow> window(session.window());
        if (mode == "save")
            zq::runDetached(saveNote(window));
        else if (mode == "read")
            zq::runDetached(listNotes(window));
        else
            window->close();
    });
    return session.exec();
}

// The lines a child run printed, after checking that it ended well.
QStringList runProgram(const QString &home, const QByteArray &mode)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildModeVariable), QString::fromLatin1(mode));
    environment.insert(QStringLiteral("HOME"), home);
    // Every folder of the program under the home folder.
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.remove(QString::fromLatin1(variable));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted() || !child.waitForFinished(kChildLimitMs)) {
        child.kill();
        child.waitForFinished(5000);
        qWarning("the program did not end in time");
        return {};
    }
    const QByteArray errors = child.readAllStandardError();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || errors.contains("Sanitizer")
        || errors.contains("runtime error")) {
        qWarning("%s", errors.right(4000).constData());
        return {};
    }
    return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}


// What a run may have written where the data lives: everything under the
// scratch folder except the real home's own settings and caches, which the
// toolkit and the web engine keep outside the data folder.
QStringList dataTree(const QString &root)
{
    QStringList tree = TestFiles::treeOf(root);
    tree.removeIf([](const QString &entry) {
        return entry.startsWith(QLatin1String("/me/")) && !entry.startsWith(QLatin1String("/me/.local/share"));
    });
    return tree;
}

} // namespace

class DataFolderTest : public QObject {
    Q_OBJECT

private slots:
    // A home folder that is a link (a home on another disk): the program
    // starts to its root view, a saved note is kept in the real data folder
    // and read back by the next start.
    void aHomeReachedThroughALinkKeepsItsNotes()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString root = QDir(scratch.path()).canonicalPath();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/disk/me")));
        QVERIFY(QFile::link(root + QStringLiteral("/disk/me"), root + QStringLiteral("/me")));
        const QString home = root + QStringLiteral("/me");

        const QStringList saved = runProgram(home, "save");
        QVERIFY2(saved.contains(QStringLiteral("shows ZarqelinApp")), qPrintable(saved.join(QLatin1Char('|'))));
        QVERIFY2(saved.size() == 3 && saved.at(1) == QLatin1String("page loaded")
                     && saved.at(2).startsWith(QLatin1String("saved ")),
                 qPrintable(saved.join(QLatin1Char('|'))));
        const QString id = saved.at(2).mid(6);
        // The store and the web profile are in the real data folder.
        const QString data = root + QStringLiteral("/disk/me/") + kDataBelowHome;
        QCOMPARE(TestFiles::modeOf(data + QStringLiteral("/preferences.sqlite")), QStringLiteral("600"));
        QCOMPARE(TestFiles::modeOf(data + QStringLiteral("/webview/profile")), QStringLiteral("700"));

        const QStringList read = runProgram(home, "read");
        QVERIFY2(read.contains(QStringLiteral("note ") + id), qPrintable(read.join(QLatin1Char('|'))));
    }

    // Where another user could change the data folder or a folder on its
    // way, the window says so and names the folder; nothing is written
    // there, nor where a link leads: no store, no web profile.
    void aDataFolderOthersCouldChangeStopsStartUpAndIsLeftAlone_data()
    {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("refused");
        QTest::newRow("data folder planted as a link into another user's folder")
            << QStringList{"dir me/.local/share/Zarqelin 700", "dir other 700", "give other",
                           "link me/" + kDataBelowHome + " -> other"}
            << "other";
        QTest::newRow("folder owned by another user on the way")
            << QStringList{"dir me/.local/share/Zarqelin 700", "give me/.local/share/Zarqelin"}
            << "me/.local/share/Zarqelin";
        QTest::newRow("organisation folder a link into another user's open folder")
            << QStringList{"dir me/.local/share 700", "dir shared 777", "give shared",
                           "link me/.local/share/Zarqelin -> shared"}
            << "shared";
    }
    void aDataFolderOthersCouldChangeStopsStartUpAndIsLeftAlone()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, refused);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString root = QDir(scratch.path()).canonicalPath();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/me")));
        QString why;
        for (const QString &step : layout) {
            if (!TestFiles::layOut(root, step, &why)) {
                if (step.startsWith(QLatin1String("give")))
                    QSKIP(qPrintable(why));
                QFAIL(qPrintable(step));
            }
        }
        const QStringList before = dataTree(root);

        const QStringList shown = runProgram(root + QStringLiteral("/me"), "look");
        QVERIFY2(shown.contains(QStringLiteral("shows InitializationFailureApp")),
                 qPrintable(shown.join(QLatin1Char('|'))));
        // In the system's language, whichever that is here.
        const TextTable::Row *title = TextTable::instance().find(QStringLiteral("dataFolderRefusedTitle"));
        QVERIFY(title);
        QVERIFY2(std::any_of(title->texts.cbegin(), title->texts.cend(),
                             [&](const QString &text) { return shown.contains(QStringLiteral("title ") + text); }),
                 qPrintable(shown.join(QLatin1Char('|'))));
        const QStringList message = shown.filter(QStringLiteral("message "));
        QCOMPARE(message.size(), 1);
        QVERIFY2(message.first().contains(root + QLatin1Char('/') + refused), qPrintable(message.first()));
        QCOMPARE(dataTree(root), before);
    }
};

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv(kChildModeVariable);
    if (!mode.isEmpty())
        return runChild(argc, argv, mode);
    QApplication app(argc, argv);
    DataFolderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "data_folder_test.moc"
