#include "composited_window.h"
#include "coro_test.h"
#include "platform/page_controller.h"
#include "qt_web_view_platform.h"
#include "xvfb_server.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <memory>

// Windows on a real X server, with a window manager, taking a web view. Qt
// draws such a window through OpenGL and, for a window already on screen,
// makes its native window again when the view comes: the window vanishes and
// comes back black until it is drawn anew. Switched in place, it keeps its
// native window (and its picture) throughout.
namespace {

XvfbServer *g_server = nullptr;
QString g_problem;

// Keeps the OpenGL driver's library loaded to the end: the X connection's
// close at exit unloads it, and what its globals held would then count as
// this program's leaks.
void keepGlDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
            return 0;
        },
        nullptr);
}

void showAndWait(QWidget &window)
{
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

} // namespace

class CompositedWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir storage;
    std::unique_ptr<QtWebViewPlatform> web;

private slots:
    void initTestCase()
    {
        if (!g_server)
            QSKIP(qPrintable(g_problem));
        web = std::make_unique<QtWebViewPlatform>(storage.path());
    }
    void cleanupTestCase()
    {
        keepGlDriverLoaded();
        web.reset();
    }

    // Readied while a window shows, the engine turns that window to drawing
    // through OpenGL in place, has a view draw once out of sight and leaves
    // no view behind.
    void aWarmUpSwitchesTheShownWindowInPlace()
    {
        QWidget window;
        showAndWait(window);
        const WId before = window.winId();
        QCOMPARE(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
        awaitTask(web->warmUp(), 60000);
        QCOMPARE(window.windowHandle()->surfaceType(), QSurface::OpenGLSurface);
        QCOMPARE(window.winId(), before);
        QTRY_VERIFY(window.findChildren<QWebEngineView *>().isEmpty());
    }

    // A window the warm-up did not see takes a page's view: it keeps its
    // native window through the view's first picture.
    void aWindowKeepsItsNativeWindowForAView()
    {
        QWidget window;
        showAndWait(window);
        const WId before = window.winId();
        std::unique_ptr<PageController> page = web->createPage();
        QVERIFY(page);
        QSignalSpy drawn(page.get(), &PageController::viewDrawn);
        QSignalSpy loaded(page.get(), &PageController::loadFinished);
        QWidget *view = page->view();
        view->setParent(&window);
        view->setGeometry(window.rect());
        page->setHtml(QStringLiteral("<body style='background:#2060ff'></body>"),
                      QUrl(QStringLiteral("https://composited.test/")));
        view->show();
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(drawn.count() > 0, 15000);
        QCOMPARE(window.winId(), before);
        QCOMPARE(window.windowHandle()->surfaceType(), QSurface::OpenGLSurface);
        page.reset();
    }
};

int main(int argc, char **argv)
{
    // The X server and its window manager come first: the application
    // connects to the server when made. Qt Quick draws through OpenGL here,
    // as in the program, not in software as in the offscreen tests.
    XvfbServer server;
    if (server.start(QStringLiteral("1280x900"), &g_problem) && server.startWindowManager(&g_problem)) {
        server.useForQt();
        g_server = &server;
    }
    qunsetenv("QT_QUICK_BACKEND");
    QApplication app(argc, argv);
    CompositedWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "composited_window_test.moc"
