#pragma once

#include "platform/cookie_view.h"
#include "platform/web_view_platform.h"
#include "web_engine_module.h"

#include <QString>

#include <memory>

namespace zq {
class Latch;
}

// The web-view runtime as the program sees it: Qt WebEngine, in its own
// library, is loaded when a screen that expects a page warms the runtime up,
// or else the first time a page, the cookies or a clearing step need it; never
// at start. Until then nothing of the engine, nor the OpenGL context it
// shares, exists.
class DeferredWebViewPlatform : public WebViewPlatform {
public:
    DeferredWebViewPlatform(QString storageRoot, QString modulePath);
    ~DeferredWebViewPlatform() override;

    // The engine's library beside the program.
    static QString defaultModulePath();

    // Ready when the storage folder can be made and the engine's library is
    // there; loads nothing.
    QCoro::Task<void> prepare() override;
    // Loads the engine's library on a worker thread (with the OpenGL context
    // the engine shares, where the platform lets OpenGL run there), then lets
    // the engine ready itself for its first page. Every caller waits on the
    // one run.
    QCoro::Task<void> warmUp() override;
    // The engine's cookies; while the engine cannot load, a view that stays
    // undecided.
    CookieView &cookies() override;
    // Null while the engine cannot load.
    std::unique_ptr<PageController> createPage(QWidget *parent = nullptr) override;
    // Each throws while the engine cannot load.
    QCoro::Task<void> deleteAllCookies() override;
    QCoro::Task<void> clearHttpCache() override;
    QCoro::Task<void> clearWebStorage() override;

    bool engineLoaded() const { return m_engine != nullptr; }
    // The engine's library was loaded by a thread other than the interface
    // thread.
    bool loadedOffInterfaceThread() const { return m_loadedOffInterface; }

    // How long a warm-up waits for the library's load before the first page
    // loads it where it is needed.
    static constexpr int kOffThreadLoadLimitMs = 60000;

private:
    // The engine, loaded on the first call; null when it cannot be.
    WebViewPlatform *engine();
    WebViewPlatform &requireEngine();
    QCoro::Task<void> runWarmUp(std::shared_ptr<zq::Latch> done);
    QCoro::Task<void> loadOffInterfaceThread();
    void adopt(WebEngineModule::Factory factory, qint64 loadMs);

    QString m_root;
    QString m_modulePath;
    bool m_loadTried = false;
    bool m_loadedOffInterface = false;
    bool m_warm = false;
    std::shared_ptr<zq::Latch> m_warming;
    std::unique_ptr<WebViewPlatform> m_engine;
    CookieView m_undecided;
    // A warm-up that outlives this object (quitting) touches nothing of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
