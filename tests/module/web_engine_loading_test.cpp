#include "coro_test.h"
#include "deferred_web_view_platform.h"
#include "platform/page_controller.h"
#include "web_engine_presence.h"

#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The program's web runtime, in a program that is not linked with the web
// engine, as the application is not: nothing of the engine is loaded until a
// page needs it. The cases run in order; the engine stays once loaded.
class WebEngineLoadingTest : public QObject {
    Q_OBJECT

    QTemporaryDir storage;

private slots:
    void initTestCase() { QVERIFY(!webEngineInProcess()); }

    void aMissingLibraryLeavesTheRuntimeUnavailable()
    {
        DeferredWebViewPlatform web(storage.filePath(QStringLiteral("missing")),
                                    storage.filePath(QStringLiteral("libZqWebEngine.so")));
        QVERIFY(awaitFailure(web.prepare()));
        QVERIFY(!web.createPage());
        QVERIFY(!web.cookies().isRead());
        QVERIFY(awaitFailure(web.deleteAllCookies()));
        QVERIFY(awaitFailure(web.clearWebStorage()));
        QVERIFY(!web.engineLoaded());
        QVERIFY(!webEngineInProcess());
        QVERIFY(!QOpenGLContext::globalShareContext());
    }

    void theEngineComesWithTheFirstPage()
    {
        DeferredWebViewPlatform web(storage.filePath(QStringLiteral("web")), QStringLiteral(ZQ_WEB_ENGINE_MODULE));
        QVERIFY(!awaitFailure(web.prepare()));
        QVERIFY(!web.engineLoaded());
        QVERIFY(!webEngineInProcess());
        QVERIFY(!QOpenGLContext::globalShareContext());

        std::unique_ptr<PageController> page = web.createPage();
        QVERIFY(page);
        QVERIFY(web.engineLoaded());
        QVERIFY(webEngineInProcess());
        // The context the engine shares with the windows came before it.
        QVERIFY(QOpenGLContext::globalShareContext());

        QSignalSpy loaded(page.get(), &PageController::loadFinished);
        page->setHtml(QStringLiteral("<p id='said'>ready</p>"), QUrl(QStringLiteral("https://zq-module.invalid/")));
        QVERIFY(loaded.wait(30000));
        QCOMPARE(awaitTask(page->evaluate(QStringLiteral("document.getElementById('said').textContent"), 10000), 15000)
                     .toString(),
                 QStringLiteral("ready"));
        // One engine for every later page and the cookies.
        QVERIFY(web.createPage());
        QVERIFY(&web.cookies() == &web.cookies());
    }
};

QTEST_MAIN(WebEngineLoadingTest)
#include "web_engine_loading_test.moc"
