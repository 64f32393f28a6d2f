#include "coro_test.h"
#include "deferred_web_view_platform.h"
#include "platform/page_controller.h"
#include "web_engine_presence.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The warm-up of the program's web runtime, in a program that is not linked
// with the web engine, as the application is not: the engine's library loads
// on a worker thread while the interface thread goes on, and the first page
// then finds it ready.
class WebEngineWarmUpTest : public QObject {
    Q_OBJECT

    QTemporaryDir storage;

private slots:
    void initTestCase() { QVERIFY(!webEngineInProcess()); }

    void theEngineLoadsOffTheInterfaceThread()
    {
        DeferredWebViewPlatform web(storage.filePath(QStringLiteral("web")), QStringLiteral(ZQ_WEB_ENGINE_MODULE));
        QCoro::Task<void> warming = web.warmUp();
        // The call came back before the library was there: the interface
        // thread was not the one loading it.
        QVERIFY(!web.engineLoaded());
        awaitTask(std::move(warming), 120000);
        QVERIFY(web.engineLoaded());
        QVERIFY(webEngineInProcess());
        QVERIFY(web.loadedOffInterfaceThread());
        // The context the engine shares came before it and, wherever it was
        // made, belongs to the interface thread.
        QOpenGLContext *shared = QOpenGLContext::globalShareContext();
        QVERIFY(shared);
        QCOMPARE(shared->thread(), QCoreApplication::instance()->thread());

        // Ready now: a later warm-up has nothing left to wait for, and the
        // first page comes from the loaded engine.
        QVERIFY(web.warmUp().isReady());
        std::unique_ptr<PageController> page = web.createPage();
        QVERIFY(page);
        QSignalSpy loaded(page.get(), &PageController::loadFinished);
        page->setHtml(QStringLiteral("<p id='said'>ready</p>"), QUrl(QStringLiteral("https://zq-warm.invalid/")));
        QVERIFY(loaded.wait(30000));
        QCOMPARE(awaitTask(page->evaluate(QStringLiteral("document.getElementById('said').textContent"), 10000), 15000)
                     .toString(),
                 QStringLiteral("ready"));
    }
};

QTEST_MAIN(WebEngineWarmUpTest)
#include "web_engine_warm_up_test.moc"
