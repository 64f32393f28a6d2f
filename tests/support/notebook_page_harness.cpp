/*
 * Drives a fixture page in a real web view: the constructor prepares the page's scripts and
 * bridge, open() loads an address, and the other calls run script in it. The calls block the test
 * by running the event loop until the page answers or a limit passes. Scripts and bridge are in
 * place before open(), so the first document already has them.
 */
#include "notebook_page_harness.h"

#include "coro_test.h"
#include "qt_web_view_platform.h"
#include "test_hosts.h"
#include "web_test_harness.h"
#include "widgets/room/page_scripts.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

QUrl NotebookPageHarness::fixtureUrl(const QString &host, const QString &query)
{
    QUrl url(QStringLiteral("https://") + host + QStringLiteral("/notebook/fixture"));
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

QUrl NotebookPageHarness::notebookUrl(const QString &query)
{
    return fixtureUrl(QString::fromLatin1(TestHosts::notebook), query);
}

NotebookPageHarness::NotebookPageHarness(QtWebViewPlatform &platform, const QString &language, bool dark,
                                         const QString &prelude)
{
    auto created = platform.createPage();
    // The cast is unchecked: the platform must create QtPageController objects. Ownership moves
    // from the released pointer to page.
    page.reset(static_cast<QtPageController *>(created.release()));
    WebTestHarness::acceptFixtureCertificates(page.get());
    QObject::connect(page.get(), &PageController::consoleMessage, page.get(),
                     [this](int level, const QString &message, int line, const QString &) {
                         if (level == 2)
                             scriptErrors << QStringLiteral("%1 (line %2)").arg(message).arg(line);
                     });
    // Added ahead of the cloak script so that a test can prepare the document first.
    if (!prelude.isEmpty())
        page->addUserScript(UserScript{QStringLiteral("zq-test-prelude"), prelude});
    page->addUserScript(PageScripts::buildCloakScript(language, dark));
    bridge = std::make_unique<PageBridge>(page.get());
    bridge->attach();
}

NotebookPageHarness::~NotebookPageHarness()
{
    // The bridge was built on the raw page pointer, so it goes first. Ending the page here also
    // keeps scriptErrors alive for as long as the console handler can append to it.
    bridge.reset();
    page.reset();
}

bool NotebookPageHarness::open(const QUrl &url, int limitMs)
{
    // The spy must exist before load(), or an early signal would be missed.
    QSignalSpy finished(page.get(), &PageController::loadFinished);
    page->load(url);
    if (!finished.wait(limitMs))
        return false;
    // This wait gets the full limit again, so open() can take about twice limitMs.
    return waitFor(QStringLiteral("typeof window.zqFixture === 'object' && !!document.querySelector('#fixture-root > *')"),
                   limitMs);
}

QVariant NotebookPageHarness::eval(const QString &script, int limitMs) const
{
    // The extra second lets the page's own limit run out before the waiting side gives up.
    return awaitTask(page->evaluate(script, limitMs), limitMs + 1000);
}

QJsonValue NotebookPageHarness::call(const QString &body, int limitMs) const
{
    return awaitTask(page->callAsyncFunction(body, {}, limitMs), limitMs + 1000);
}

bool NotebookPageHarness::waitFor(const QString &condition, int limitMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs) {
        // The !! turns an object or a non-empty string into true, so toBool() sees a real boolean.
        if (eval(QStringLiteral("!!(") + condition + QLatin1Char(')')).toBool())
            return true;
        QTest::qWait(40);
    }
    return false;
}
