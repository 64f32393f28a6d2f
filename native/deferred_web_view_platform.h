#pragma once

#include "platform/cookie_view.h"
#include "platform/web_view_platform.h"

#include <QString>

#include <memory>

// The web-view runtime as the program sees it: Qt WebEngine, in its own
// library, is loaded the first time a page, the cookies or a clearing step
// need it, not at start. Until then nothing of the engine, nor the OpenGL
// context it shares, exists.
class DeferredWebViewPlatform : public WebViewPlatform {
public:
    DeferredWebViewPlatform(QString storageRoot, QString modulePath);
    ~DeferredWebViewPlatform() override;

    // The engine's library beside the program.
    static QString defaultModulePath();

    // Ready when the storage folder can be made and the engine's library is
    // there; loads nothing.
    QCoro::Task<void> prepare() override;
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

private:
    // The engine, loaded on the first call; null when it cannot be.
    WebViewPlatform *engine();
    WebViewPlatform &requireEngine();

    QString m_root;
    QString m_modulePath;
    bool m_loadTried = false;
    std::unique_ptr<WebViewPlatform> m_engine;
    CookieView m_undecided;
};
