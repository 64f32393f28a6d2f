/*
 * Prepares the real web engine for tests and drives its pages: it points test host names at a
 * local port, lets chosen pages accept that server's certificate, feeds them fixture files and
 * waits for what they do. Routing comes first, because the engine reads its flags from the
 * environment when it starts. overlayFrameScript and pressUntilCounted meet in the page variable
 * window.zqPresses: the script counts frame messages there, and the other clicks until it is above
 * zero. The waits run the event loop, so page signals are handled meanwhile.
 */
#include "web_test_harness.h"

#include "coro_test.h"

#include "platform/page_controller.h"
#include "qt_page_controller.h"
#include "test_paths.h"
#include "web_fixture_server.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>

#include <memory>
#include <vector>

QString WebTestHarness::storageFolder()
{
    // Destroyed after main() returns: the application object and the engine's
    // threads, which flush the profile on their way out, are gone by then.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    // The list only grows, so each call gives a new directory and the paths handed out earlier
    // stay valid.
    folders.push_back(std::make_unique<QTemporaryDir>());
    return folders.back()->path();
}

void WebTestHarness::routeTestHostsTo(quint16 port)
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --host-resolver-rules=\"MAP *.test 127.0.0.1:" + QByteArray::number(port) + "\"";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

void WebTestHarness::acceptFixtureCertificates(QtPageController *controller)
{
    QObject::connect(controller->page(), &QWebEnginePage::certificateError, controller,
                     [](const QWebEngineCertificateError &error) {
                         // Accepting and rejecting are not const, hence the copy. It shares the
                         // pending error with the original, so the decision still reaches the
                         // engine.
                         QWebEngineCertificateError e = error;
                         if (e.url().host().endsWith(QLatin1String(".test")))
                             e.acceptCertificate();
                         else
                             e.rejectCertificate();
                     });
}

std::unique_ptr<PageController> WebTestHarness::FixtureWebViewPlatform::createPage(QWidget *parent)
{
    std::unique_ptr<PageController> page = QtWebViewPlatform::createPage(parent);
    // The cast is unchecked and relies on the base class making a QtPageController. The handler is
    // connected before the caller gets the page and can load anything.
    acceptFixtureCertificates(static_cast<QtPageController *>(page.get()));
    return page;
}

QString WebTestHarness::fixture(const QString &name, const QString &folder)
{
    QFile f(TestPaths::fixture(folder + QLatin1Char('/') + name));
    // qFatal ends the whole test program, so a caller never goes on with an empty page.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture missing: %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}

void WebTestHarness::setFixtureHtml(PageController *controller, const QString &name, const QUrl &baseUrl)
{
    controller->setHtml(fixture(name), baseUrl);
}

void WebTestHarness::routeNotebookFixture(WebFixtureServer &server)
{
    auto file = [](const char *name) {
        QFile f(TestPaths::fixture(QStringLiteral("notebook/") + QString::fromLatin1(name)));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("fixture missing: %s", name);
        return f.readAll();
    };
    // The files are read now, once; later requests get these bytes.
    server.route("/notebook/fixture", WebFixtureServer::Response{200, file("notebook.html"), "text/html; charset=utf-8", {}});
    server.route("/fixture/notebook.css", WebFixtureServer::Response{200, file("notebook.css"), "text/css; charset=utf-8", {}});
    server.route("/fixture/notebook.js",
                 WebFixtureServer::Response{200, file("notebook.js"), "text/javascript; charset=utf-8", {}});
}

QString WebTestHarness::overlayFrameScript(const QUrl &src)
{
    // The listener is in place before the frame is added, so no message is missed. The closing
    // true makes the script's result a plain value instead of a DOM element.
    return QStringLiteral("window.zqPresses = 0; window.zqFrameLoaded = false;"
                          "addEventListener('message', function (e) { if (e.data === 'zq-pressed') ++window.zqPresses; });"
                          "var f = document.createElement('iframe');"
                          "f.style.cssText = 'position:fixed;left:0;top:0;width:400px;height:200px;border:0;"
                          "z-index:2147483647';"
                          "f.onload = function () { window.zqFrameLoaded = true; };"
                          "f.src = '%1'; document.body.appendChild(f); true")
        .arg(src.toString(QUrl::FullyEncoded));
}

std::unique_ptr<QObject> WebTestHarness::crashAfterEveryLoad(PageController *controller, const QString &path)
{
    auto owner = std::make_unique<QObject>();
    // One crash per process: loading the debug address also reports the
    // current page as loaded once more.
    auto crashing = std::make_shared<bool>(false);
    const QPointer<PageController> page(controller);
    QObject::connect(controller, &PageController::loadFinished, owner.get(), [page, path, crashing](const QUrl &url, bool ok) {
        if (!ok || *crashing || url.path() != path)
            return;
        *crashing = true;
        // Put off to the next turn of the event loop, so that the new load does not start inside
        // the loadFinished signal. The timer hangs on the page and not on owner: a crash already
        // queued still happens after owner is gone.
        QTimer::singleShot(0, page, [page] {
            if (page)
                page->load(QUrl(QStringLiteral("chrome://crash")));
        });
    });
    // Arms the next crash. The first finish of path sets the flag, the second report of the same
    // page is ignored, and the lost process clears it, so a reload crashes again.
    QObject::connect(controller, &PageController::renderProcessGone, owner.get(), [crashing] { *crashing = false; });
    return owner;
}

bool WebTestHarness::waitForLoad(PageController *controller, int limitMs)
{
    // The spy sees only what is signalled from here on, so a load that finished before the call
    // does not count. The ok argument is not looked at: a failed load gives true as well.
    QSignalSpy spy(controller, &PageController::loadFinished);
    return spy.wait(limitMs);
}

bool WebTestHarness::pressUntilCounted(PageController *controller, QPoint pos, int limitMs)
{
    const auto counted = [controller] {
        return awaitTask(controller->evaluate(QStringLiteral("window.zqPresses"), 5000)).toInt() > 0;
    };
    // Each round clicks once and then watches the count for up to 2 s, so several clicks may land
    // before one counts. limitMs is checked between rounds, and the last round can run past it.
    return QTest::qWaitFor([&] {
        // The engine takes its input in the view's focus proxy, so until that exists there is
        // nothing to press.
        if (!controller->view() || !controller->view()->focusProxy())
            return false;
        QTest::mouseClick(controller->view()->focusProxy(), Qt::LeftButton, {}, pos);
        return QTest::qWaitFor(counted, 2000);
    }, limitMs);
}

QString WebTestHarness::tryToLeave(PageController *controller, const QString &how, const QString &target)
{
    const QUrl goal(target);
    QList<QUrl> started, finished;
    // Declared after the lists, so it is destroyed before them and the handlers that write to them
    // are disconnected in time.
    QObject listening;
    QObject::connect(controller, &PageController::loadStarted, &listening, [&](const QUrl &u) { started << u; });
    QObject::connect(controller, &PageController::loadFinished, &listening, [&](const QUrl &u, bool) { finished << u; });
    QSignalSpy windows(controller, &PageController::newWindowRequested);
    if (how == QLatin1String("navigate")) {
        awaitTask(controller->evaluate(QStringLiteral("location.href = '%1'; true").arg(target), 5000));
        // A load that ended with ok false counts too: the question is whether the page dealt with
        // it, not whether it succeeded.
        if (!QTest::qWaitFor([&] { return finished.contains(goal); }, 15000))
            return QStringLiteral("the load of %1 did not finish").arg(target);
    } else {
        awaitTask(controller->evaluate(QStringLiteral("window.open('%1'); true").arg(target), 5000));
        if (!QTest::qWaitFor([&] { return windows.count() == 1; }, 15000))
            return QStringLiteral("%1 windows asked for, not one").arg(windows.count());
        // The view decides while the request is signalled, so a load it
        // started would have begun by now.
        QTest::qWait(500);
        if (started.contains(goal))
            return QStringLiteral("a load of %1 began").arg(target);
    }
    QTest::qWait(300);
    return QString();
}
