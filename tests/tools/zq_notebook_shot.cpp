// Renders the notebook fixture page with the page scripts into a PNG, the way
// an assistant tab shows it.
//   zq_notebook_shot --out page.png [--lang en|id|ar] [--dark] [--query "turns=3"]
//                    [--anchor "css selector"] [--width 1000] [--height 900] [--scale 1.0]
//                    [--print "script"]
#include "notebook_page_harness.h"
#include "platform/native_services.h"
#include "qt_web_view_platform.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "web_fixture_server.h"
#include "web_test_harness.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWebEngineView>

namespace {
// Keeps the event loop turning for at least the given time, so page timers, loading and painting
// go on while the caller waits; a plain sleep would freeze them.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
} // namespace

int main(int argc, char **argv)
{
    // Only a default: a platform already set by the caller stays. QApplication reads the variable
    // when constructed, so this has to come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking");
    qputenv("ZQ_TEST_BUILD", "1");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({{"out", "PNG file", "file"},
                       {"lang", "label language of the page and the skin", "code", "en"},
                       {"dark", "dark theme"},
                       {"query", "fixture query parameters", "query", "turns=3"},
                       {"anchor", "element to scroll into view", "selector"},
                       {"width", "view width", "px", "1000"},
                       {"height", "view height", "px", "900"},
                       {"scale", "reading font scale", "scale", "1.0"},
                       {"print", "a script whose value is printed after rendering", "script"}});
    parser.process(app);
    // Exit code 2 means wrong usage; failures while serving, loading, saving or running page
    // scripts give 1.
    if (!parser.isSet("out")) {
        qCritical("--out is required");
        return 2;
    }

    WebFixtureServer server;
    QString why;
    if (!server.start(&why)) {
        qCritical().noquote() << "fixture server:" << why;
        return 1;
    }
    // The port is known only once the server has started, and the routes must be in place before
    // the page opens.
    WebTestHarness::routeTestHostsTo(server.port());
    WebTestHarness::routeNotebookFixture(server);
    QTemporaryDir storage;
    TestEnvironment env;
    TestHosts::install();
    int status = 0;
    {
        // The inner block destroys the page before its platform, and both before the storage
        // folder, environment and server they rely on.
        QtWebViewPlatform platform(storage.path());
        const QString lang = parser.value("lang");
        NotebookPageHarness page(platform, lang, parser.isSet("dark"));
        page.page->view()->resize(parser.value("width").toInt(), parser.value("height").toInt());
        page.page->view()->show();
        QString query = parser.value("query");
        // A lang in the query wins over --lang; otherwise "turns=3" with --lang id becomes
        // "turns=3&lang=id".
        if (!query.contains(QStringLiteral("lang=")))
            query += QStringLiteral("&lang=") + lang;
        // A loaded page is not enough: the picture also needs the installed skin and the chat
        // composer, which get a wait of their own.
        if (!page.open(NotebookPageHarness::notebookUrl(query), 30000) ||
            !page.waitFor(QStringLiteral("window.__zqSkinInstalled === true && !!document.querySelector('.zq-chat-composer')"), 20000)) {
            qCritical("the fixture page did not come");
            return 1;
        }
        page.eval(QStringLiteral("(function () { var s = %1; if (typeof window.applyVelmoraFontScale === 'function') window.applyVelmoraFontScale(s); })()")
                      .arg(parser.value("scale").toDouble()));
        // The new font scale moves the content, so the layout must come to rest before the
        // anchor's position is used.
        settle(1500);
        // The selector goes into a single-quoted script string, so its own single quotes are
        // escaped. One that matches nothing leaves the scroll position alone.
        if (parser.isSet("anchor"))
            page.eval(QStringLiteral("(function () { var e = document.querySelector(%1); if (e) e.scrollIntoView({ block: 'start' }); })()")
                          .arg(QStringLiteral("'") + parser.value("anchor").replace(QLatin1Char('\''), QStringLiteral("\\'")) + QLatin1Char('\'')));
        settle(1200);
        if (parser.isSet("print"))
            qInfo().noquote() << page.eval(parser.value("print")).toString();
        // A failed write only sets the status, so script errors are still reported below.
        if (!page.page->view()->grab().save(parser.value("out"))) {
            qCritical("cannot write the picture");
            status = 1;
        }
        // Script errors fail the run even when the picture was written; the file stays for
        // inspection.
        if (!page.scriptErrors.isEmpty()) {
            qCritical().noquote() << page.scriptErrors.join(QLatin1Char('\n'));
            status = 1;
        }
    }
    return status;
}
