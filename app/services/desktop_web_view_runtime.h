#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class CookieView;
class PageController;
class QWidget;

// The service around the one persistent web-view store: prepares the runtime,
// hands out the store's cookies and pages, and clears the store at sign-out.
class DesktopWebViewRuntime {
public:
    // Time each clearing step may take before it is given up.
    static constexpr int kClearStepLimitMs = 8000;

    // Set by start-up when the runtime is not ready in time; gates show it.
    // Nothing clears it during the run.
    static std::optional<QString> unavailableMessage;

    // While a preparation runs, every call waits on that same run; the next
    // call after it ended prepares again. Throws what the preparation threw.
    static QCoro::Task<void> prepare();
    static bool isPreparing();

    // Readies the runtime for its first page (see WebViewPlatform::warmUp);
    // completes at once without a runtime. Never throws.
    static QCoro::Task<void> warmUp();

    // The store's cookie view; null when no web-view runtime is registered.
    static CookieView *cookies();
    // A new page in the shared store; null when no runtime is registered.
    static std::unique_ptr<PageController> createPage(QWidget *parent = nullptr);

    // Deletes all cookies, clears every web cache and all web storage, in that
    // order; each step is awaited and its failure ignored. Never fails.
    static QCoro::Task<void> clearSession();

    static void setClearStepLimitMsForTests(int ms);
    static void resetForTests();
};
