#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class CookieView;
class PageController;
class QWidget;

// The embedded web-view runtime: one persistent profile shared by every view,
// so a Google session made in one view is seen by all.
class WebViewPlatform {
public:
    virtual ~WebViewPlatform() = default;
    // Completes when the runtime can create web views; throws when it cannot.
    virtual QCoro::Task<void> prepare() = 0;
    // Readies the runtime for its first page without holding the interface
    // thread for long: what can load elsewhere loads off it. Completes when
    // createPage() has nothing left to load (or nothing can be readied); never
    // throws. A runtime with nothing to ready completes at once.
    virtual QCoro::Task<void> warmUp();

    // The value-free view of the store's cookies.
    virtual CookieView &cookies() = 0;
    // A new page in the shared profile; its view is parented to `parent`.
    virtual std::unique_ptr<PageController> createPage(QWidget *parent = nullptr) = 0;

    // The three steps of clearing the store. Each may throw.
    virtual QCoro::Task<void> deleteAllCookies() = 0;
    virtual QCoro::Task<void> clearHttpCache() = 0;
    virtual QCoro::Task<void> clearWebStorage() = 0;
};
