#pragma once

#include "base/async.h"
#include "platform/cookie_view.h"
#include "platform/web_view_platform.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>

class FakePageController;

// A cookie view whose reads can fail or stall per host.
class FakeCookieView : public CookieView {
public:
    QSet<QString> failingHosts;  // reads for these hosts throw
    QSet<QString> stallingHosts; // reads for these hosts never answer
    int readDelayMs = 0;
    QStringList readLog; // hosts, in read order

    QCoro::Task<std::optional<QList<WebCookie>>> read(QUrl url) override;

    // A read store holding one cookie of `host` (host-only) with or without a value.
    void addCookie(const QString &name, const QString &domain, bool hasValue = true);
};

// A web-view runtime whose preparation can be slow, fail or never finish, with
// a fake cookie store and recording clear steps.
class FakeWebViewPlatform : public WebViewPlatform {
public:
    int delayMs = 0;
    bool fail = false;
    bool hang = false;
    int prepareCalls = 0;
    QStringList *eventLog = nullptr;

    FakeCookieView cookieView;
    QStringList clearLog;  // "cookies", "cache", "storage" in the order they ran (also "web:<step>" in eventLog)
    QSet<QString> failingClearSteps; // steps that throw
    int clearDelayMs = 0;
    QList<QPointer<FakePageController>> pages; // every page created (null once deleted)
    // Whether the views of pages made from now on report their first picture.
    bool pagesDrawViews = true;
    // warmUp() is counted; while held, it waits for releaseWarmUp() (or the
    // environment's teardown).
    int warmUpCalls = 0;
    bool warmUpHeld = false;
    void releaseWarmUp();

    QCoro::Task<void> prepare() override;
    QCoro::Task<void> warmUp() override;
    CookieView &cookies() override { return cookieView; }
    std::unique_ptr<PageController> createPage(QWidget *parent = nullptr) override;
    QCoro::Task<void> deleteAllCookies() override;
    QCoro::Task<void> clearHttpCache() override;
    QCoro::Task<void> clearWebStorage() override;

private:
    QCoro::Task<void> clearStep(QString name);

    std::shared_ptr<zq::Latch> m_warmUpGate = std::make_shared<zq::Latch>();
};
