#pragma once

#include "qt_web_view_platform.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <memory>

class PageController;
class QtPageController;
class WebFixtureServer;

// Test-only setup of the real web engine.
namespace WebTestHarness {
// The real web-view runtime whose every page accepts the fixture server's
// certificate, for screens that make their own pages.
class FixtureWebViewPlatform : public QtWebViewPlatform {
public:
    using QtWebViewPlatform::QtWebViewPlatform;
    std::unique_ptr<PageController> createPage(QWidget *parent = nullptr) override;
};

// A new folder for the web engine's stores. The engine writes there until
// the application object is gone, after the test object and its members, so
// the folder is removed when the program exits.
QString storageFolder();
// Sends every ".test" host to 127.0.0.1:port. Must run before the web engine
// starts (before the first profile or page is made).
void routeTestHostsTo(quint16 port);
// The page accepts the fixture server's self-signed certificate for ".test"
// hosts. Only tests do this; the product rejects certificate errors.
void acceptFixtureCertificates(QtPageController *controller);
// A fixture page from tests/fixtures/web, or another folder of tests/fixtures.
QString fixture(const QString &name, const QString &folder = QStringLiteral("web"));
// Loads a fixture under a test-host base URL (the page gets that origin).
void setFixtureHtml(PageController *controller, const QString &name, const QUrl &baseUrl);
// Serves the notebook fixture page (tests/fixtures/notebook) at
// /notebook/fixture and its files under /fixture/.
void routeNotebookFixture(WebFixtureServer &server);
// A script that lays a frame of src over the page's top-left corner (400 x
// 200), sets window.zqFrameLoaded once it has loaded and counts in
// window.zqPresses what the frame posts as "zq-pressed" (see scheme_link.html).
QString overlayFrameScript(const QUrl &src);
// Crashes the page's web process each time the page finishes loading an
// address with this path, as a page that runs out of memory at every load
// does: the engine's "chrome://crash" debug address, which a load asked by the
// application (never by a page) opens even past the navigation policy. Ends
// when the returned object goes.
std::unique_ptr<QObject> crashAfterEveryLoad(PageController *controller, const QString &path);
// Waits until the page finished a load; false after limitMs.
bool waitForLoad(PageController *controller, int limitMs = 15000);
// Presses the page's view at pos until window.zqPresses counts a press: a
// view takes input only once the engine has drawn it, which can come late on
// a busy machine. False after limitMs.
bool pressUntilCounted(PageController *controller, QPoint pos, int limitMs = 20000);
// Asks the page to leave for target, by setting location.href (how
// "navigate") or by window.open (how "window"), and waits until the page has
// dealt with it: the load of target finished, or the window was asked for
// and no load of target began; then 300 ms more for whatever might follow.
// Empty when that happened, else what went otherwise.
QString tryToLeave(PageController *controller, const QString &how, const QString &target);
} // namespace WebTestHarness
