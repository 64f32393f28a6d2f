#include "fake_web_view_platform.h"

#include "base/async.h"
#include "fake_hang.h"
#include "fake_page_controller.h"

#include <stdexcept>

QCoro::Task<std::optional<QList<WebCookie>>> FakeCookieView::read(QUrl url)
{
    readLog << url.host();
    if (readDelayMs > 0)
        co_await zq::delay(readDelayMs);
    if (stallingHosts.contains(url.host()))
        co_await hangUntilTeardown();
    if (failingHosts.contains(url.host()))
        throw std::runtime_error("cookie store unreachable");
    co_return co_await CookieView::read(url);
}

void FakeCookieView::addCookie(const QString &name, const QString &domain, bool hasValue)
{
    WebCookie c;
    c.name = name;
    c.domain = domain;
    c.secure = true;
    c.hasValue = hasValue;
    upsert(c);
    markRead();
}

QCoro::Task<void> FakeWebViewPlatform::prepare()
{
    ++prepareCalls;
    if (eventLog)
        *eventLog << QStringLiteral("web");
    if (hang)
        co_await hangUntilTeardown();
    if (delayMs > 0)
        co_await zq::delay(delayMs);
    if (fail)
        throw std::runtime_error("runtime missing");
}

QCoro::Task<void> FakeWebViewPlatform::warmUp()
{
    ++warmUpCalls;
    if (!warmUpHeld)
        co_return;
    const std::shared_ptr<zq::Latch> gate = m_warmUpGate;
    co_await gate->wait();
}

void FakeWebViewPlatform::releaseWarmUp()
{
    warmUpHeld = false;
    m_warmUpGate->fire();
}

std::unique_ptr<PageController> FakeWebViewPlatform::createPage(QWidget *parent)
{
    auto page = std::make_unique<FakePageController>(parent);
    page->drawsViews = pagesDrawViews;
    pages << page.get();
    return page;
}

QCoro::Task<void> FakeWebViewPlatform::clearStep(QString name)
{
    if (clearDelayMs > 0)
        co_await zq::delay(clearDelayMs);
    clearLog << name;
    if (eventLog)
        *eventLog << QStringLiteral("web:") + name;
    if (failingClearSteps.contains(name))
        throw std::runtime_error("cannot clear " + name.toStdString());
    if (name == QLatin1String("cookies"))
        cookieView.clear();
}

QCoro::Task<void> FakeWebViewPlatform::deleteAllCookies() { return clearStep(QStringLiteral("cookies")); }
QCoro::Task<void> FakeWebViewPlatform::clearHttpCache() { return clearStep(QStringLiteral("cache")); }
QCoro::Task<void> FakeWebViewPlatform::clearWebStorage() { return clearStep(QStringLiteral("storage")); }
