#include "deferred_web_view_platform.h"

#include "web_engine_module.h"

#include "base/async.h"
#include "base/detached.h"
#include "base/worker_task.h"
#include "core/private_storage.h"
#include "platform/page_controller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QThread>

#include <dlfcn.h>

#include <functional>
#include <mutex>
#include <stdexcept>

// Qt's own, exported for Qt WebEngine, which sets the context the same way
// when it starts after the application object.
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

QOpenGLContext *s_shareContext = nullptr;
// A warm-up's worker and the interface thread may both come to make it.
std::mutex s_shareContextLock;

void deleteShareContext()
{
    if (QOpenGLContext::globalShareContext() == s_shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete s_shareContext;
    s_shareContext = nullptr;
}

// The engine draws its pages in a context that shares with every window's.
// Qt makes it as the application starts when shared contexts are asked for,
// as the engine's library asks when it is loaded first; made here, it comes
// with the engine instead. Qt's attribute for it cannot be set once the
// application runs, and the engine and the windows find the context without
// it.
//
// Made on a worker thread, the OpenGL driver loads there too; the context
// then belongs to the interface thread, as Qt's own does (nothing makes it
// current). Off the interface thread only where the platform lets OpenGL run
// there: false when it does not, and the interface thread must make it.
bool ensureShareContext()
{
    const std::lock_guard<std::mutex> lock(s_shareContextLock);
    if (QOpenGLContext::globalShareContext())
        return true;
    QThread *interfaceThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    const bool elsewhere = interfaceThread && QThread::currentThread() != interfaceThread;
    if (elsewhere && !QOpenGLContext::supportsThreadedOpenGL())
        return false;
    s_shareContext = new QOpenGLContext;
    s_shareContext->setFormat(QSurfaceFormat::defaultFormat());
    if (!s_shareContext->create())
        qDebug().noquote() << "[WebView] No shared OpenGL context: pages are drawn without it";
    if (elsewhere)
        s_shareContext->moveToThread(interfaceThread);
    qt_gl_set_global_share_context(s_shareContext);
    qAddPostRoutine(deleteShareContext);
    return true;
}

// A program linked with the engine's library (the tests) has the factory
// already.
WebEngineModule::Factory linkedFactory()
{
    return reinterpret_cast<WebEngineModule::Factory>(dlsym(RTLD_DEFAULT, WebEngineModule::kFactoryName));
}

// Loads the library from its file; on any thread, once the shared context is
// there (the library's start-up code looks for it).
WebEngineModule::Factory loadFactory(const QString &modulePath)
{
    QLibrary module(modulePath);
    // Never unloaded: its objects live until the program ends.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    auto factory = reinterpret_cast<WebEngineModule::Factory>(module.resolve(WebEngineModule::kFactoryName));
    if (!factory)
        qWarning().noquote() << "[WebView] The web engine could not be loaded:" << module.errorString();
    return factory;
}

// The application loads it from the file beside it.
WebEngineModule::Factory findFactory(const QString &modulePath)
{
    if (const WebEngineModule::Factory linked = linkedFactory())
        return linked;
    if (!QFileInfo(modulePath).isFile()) {
        qWarning().noquote() << "[WebView] The web engine's library is missing:" << modulePath;
        return nullptr;
    }
    ensureShareContext();
    return loadFactory(modulePath);
}

// What a worker's load gives back.
struct OffThreadLoad {
    WebEngineModule::Factory factory = nullptr;
    // Null when the worker could not make the shared context.
    QThread *loadedOn = nullptr;
};

} // namespace

DeferredWebViewPlatform::DeferredWebViewPlatform(QString storageRoot, QString modulePath)
    : m_root(std::move(storageRoot)), m_modulePath(std::move(modulePath))
{
}

DeferredWebViewPlatform::~DeferredWebViewPlatform() = default;

QString DeferredWebViewPlatform::defaultModulePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(WebEngineModule::kFileName));
}

QCoro::Task<void> DeferredWebViewPlatform::prepare()
{
    // The web session's cookies live here: a folder on the way that another
    // user could change is not used.
    if (!PrivateStorage::makeRealFolder(m_root, true).ready)
        throw std::runtime_error("web storage folder unavailable");
    if (!m_engine && !linkedFactory() && !QFileInfo(m_modulePath).isFile())
        throw std::runtime_error("web engine library missing");
    co_return;
}

WebViewPlatform *DeferredWebViewPlatform::engine()
{
    if (m_loadTried)
        return m_engine.get();
    // Needed before a warm-up loaded it: loaded here and now (a load still
    // running on the worker is waited for inside the loader).
    QElapsedTimer clock;
    clock.start();
    const WebEngineModule::Factory factory = findFactory(m_modulePath);
    adopt(factory, clock.elapsed());
    return m_engine.get();
}

void DeferredWebViewPlatform::adopt(WebEngineModule::Factory factory, qint64 loadMs)
{
    m_loadTried = true;
    if (!factory)
        return;
    m_engine.reset(factory(m_root));
    qDebug().noquote() << "[WebView] Web engine loaded in" << loadMs << "ms"
                       << (m_loadedOffInterface ? "off the interface thread" : "on the interface thread");
}

QCoro::Task<void> DeferredWebViewPlatform::warmUp()
{
    if (m_warm)
        co_return;
    std::shared_ptr<zq::Latch> done = m_warming;
    if (!done) {
        done = std::make_shared<zq::Latch>();
        m_warming = done;
        zq::runDetached(runWarmUp(done));
    }
    // The run ends by its own limits; the same limit here covers a quit
    // that cuts it short.
    co_await done->wait(kOffThreadLoadLimitMs);
}

QCoro::Task<void> DeferredWebViewPlatform::runWarmUp(std::shared_ptr<zq::Latch> done)
{
    const std::weak_ptr<bool> alive = m_alive;
    try {
        if (!m_loadTried)
            co_await loadOffInterfaceThread();
        if (!alive.expired() && m_engine)
            co_await m_engine->warmUp();
    } catch (const std::exception &e) {
        qDebug().noquote() << "[WebView] The web engine was not readied ahead:" << e.what();
    }
    if (!alive.expired()) {
        m_warm = m_loadTried;
        m_warming.reset();
    }
    done->fire();
}

QCoro::Task<void> DeferredWebViewPlatform::loadOffInterfaceThread()
{
    if (const WebEngineModule::Factory linked = linkedFactory()) {
        adopt(linked, 0);
        co_return;
    }
    // Missing: the first page says so where it needs the engine.
    if (!QFileInfo(m_modulePath).isFile())
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    QElapsedTimer clock;
    clock.start();
    const QString path = m_modulePath;
    std::function<OffThreadLoad()> load = [path] {
        OffThreadLoad loaded;
        if (!ensureShareContext())
            return loaded;
        loaded.factory = loadFactory(path);
        loaded.loadedOn = QThread::currentThread();
        return loaded;
    };
    OffThreadLoad loaded = co_await zq::onWorker(std::move(load), kOffThreadLoadLimitMs);
    if (alive.expired() || m_loadTried)
        co_return;
    if (!loaded.loadedOn) {
        // OpenGL runs on the interface thread only here: the context is made
        // there, the library still loads off it.
        ensureShareContext();
        std::function<OffThreadLoad()> loadOnly = [path] {
            return OffThreadLoad{loadFactory(path), QThread::currentThread()};
        };
        loaded = co_await zq::onWorker(std::move(loadOnly), kOffThreadLoadLimitMs);
        if (alive.expired() || m_loadTried)
            co_return;
    }
    m_loadedOffInterface = loaded.loadedOn != QThread::currentThread();
    adopt(loaded.factory, clock.elapsed());
}

WebViewPlatform &DeferredWebViewPlatform::requireEngine()
{
    WebViewPlatform *loaded = engine();
    if (!loaded)
        throw std::runtime_error("web engine unavailable");
    return *loaded;
}

CookieView &DeferredWebViewPlatform::cookies()
{
    WebViewPlatform *loaded = engine();
    return loaded ? loaded->cookies() : m_undecided;
}

std::unique_ptr<PageController> DeferredWebViewPlatform::createPage(QWidget *parent)
{
    WebViewPlatform *loaded = engine();
    return loaded ? loaded->createPage(parent) : nullptr;
}

QCoro::Task<void> DeferredWebViewPlatform::deleteAllCookies() { co_await requireEngine().deleteAllCookies(); }

QCoro::Task<void> DeferredWebViewPlatform::clearHttpCache() { co_await requireEngine().clearHttpCache(); }

QCoro::Task<void> DeferredWebViewPlatform::clearWebStorage() { co_await requireEngine().clearWebStorage(); }
