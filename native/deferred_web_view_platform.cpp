#include "deferred_web_view_platform.h"

#include "web_engine_module.h"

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

#include <dlfcn.h>

#include <stdexcept>

// Qt's own, exported for Qt WebEngine, which sets the context the same way
// when it starts after the application object.
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

QOpenGLContext *s_shareContext = nullptr;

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
void ensureShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    s_shareContext = new QOpenGLContext;
    s_shareContext->setFormat(QSurfaceFormat::defaultFormat());
    if (!s_shareContext->create())
        qDebug().noquote() << "[WebView] No shared OpenGL context: pages are drawn without it";
    qt_gl_set_global_share_context(s_shareContext);
    qAddPostRoutine(deleteShareContext);
}

// A program linked with the engine's library (the tests) has the factory
// already.
WebEngineModule::Factory linkedFactory()
{
    return reinterpret_cast<WebEngineModule::Factory>(dlsym(RTLD_DEFAULT, WebEngineModule::kFactoryName));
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
    QLibrary module(modulePath);
    // Never unloaded: its objects live until the program ends.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    auto factory = reinterpret_cast<WebEngineModule::Factory>(module.resolve(WebEngineModule::kFactoryName));
    if (!factory)
        qWarning().noquote() << "[WebView] The web engine could not be loaded:" << module.errorString();
    return factory;
}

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
    m_loadTried = true;
    QElapsedTimer clock;
    clock.start();
    if (const WebEngineModule::Factory factory = findFactory(m_modulePath)) {
        m_engine.reset(factory(m_root));
        qDebug().noquote() << "[WebView] Web engine loaded in" << clock.elapsed() << "ms";
    }
    return m_engine.get();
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
