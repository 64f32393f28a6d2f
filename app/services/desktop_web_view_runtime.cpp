/*
 * Passes web-view work to the platform registered in NativeServices and adds shared preparation,
 * time limits and an answer for the case that no platform is registered. prepare() starts drive()
 * for the first caller and lets later ones wait on the same PrepareRun, whose latch and error
 * carry the outcome to all of them. clearSession() sends its steps through clearStep(), which logs
 * a failure so that the next step still runs.
 */
#include "services/desktop_web_view_runtime.h"

#include "base/async.h"
#include "platform/native_services.h"
#include "platform/page_controller.h"
#include "platform/web_view_platform.h"

#include <QDebug>

std::optional<QString> DesktopWebViewRuntime::unavailableMessage;

namespace {

struct PrepareRun {
    zq::Latch latch;
    std::exception_ptr error;
};

std::shared_ptr<PrepareRun> s_inFlight;
int s_clearStepLimitMs = DesktopWebViewRuntime::kClearStepLimitMs;

std::shared_ptr<WebViewPlatform> platform() { return NativeServices::instance().webView; }

QCoro::Task<void> drive(std::shared_ptr<PrepareRun> run)
{
    try {
        // Without a registered platform the run ends with no error, so prepare() then counts as
        // successful.
        if (std::shared_ptr<WebViewPlatform> web = platform())
            co_await web->prepare();
    } catch (...) {
        run->error = std::current_exception();
    }
    // Cleared before the latch fires, so a waiter that resumes and calls prepare() again starts a
    // new run instead of joining the finished one. The comparison protects a newer run, should
    // s_inFlight have been reset and refilled meanwhile.
    if (s_inFlight == run)
        s_inFlight.reset();
    run->latch.fire();
}

// Takes the step's task itself: a lambda converted into a coroutine's
// std::function parameter is destroyed twice by GCC 12.
QCoro::Task<void> clearStep(const char *name, QCoro::Task<void> step)
{
    try {
        if (!co_await zq::withTimeout(std::move(step), s_clearStepLimitMs))
            qDebug().noquote() << "[DesktopWebViewRuntime]" << name << "did not finish in time";
    } catch (const std::exception &e) {
        qDebug().noquote() << "[DesktopWebViewRuntime]" << name << "failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "[DesktopWebViewRuntime]" << name << "failed";
    }
}

} // namespace

QCoro::Task<void> DesktopWebViewRuntime::prepare()
{
    std::shared_ptr<PrepareRun> run = s_inFlight;
    if (!run) {
        run = std::make_shared<PrepareRun>();
        // Must be set before drive() is called. A QCoro task starts at once, and if the platform
        // finishes without suspending, drive() has already cleared s_inFlight on return; setting
        // it afterwards would leave a finished run there for later callers to join.
        s_inFlight = run;
        drive(run); // runs on its own; awaited through the latch
    }
    // The run holds the latch, so only endAllWaits() ends this wait early.
    const zq::WaitEnd end = co_await run->latch.wait();
    if (end != zq::WaitEnd::Signalled)
        throw OwnerGoneError();
    if (run->error)
        std::rethrow_exception(run->error);
}

bool DesktopWebViewRuntime::isPreparing() { return s_inFlight != nullptr; }

QCoro::Task<void> DesktopWebViewRuntime::warmUp()
{
    // Held here: the registry may be refilled (tests) while the runtime warms.
    const std::shared_ptr<WebViewPlatform> web = platform();
    if (web)
        co_await web->warmUp();
}

CookieView *DesktopWebViewRuntime::cookies()
{
    std::shared_ptr<WebViewPlatform> web = platform();
    return web ? &web->cookies() : nullptr;
}

std::unique_ptr<PageController> DesktopWebViewRuntime::createPage(QWidget *parent)
{
    std::shared_ptr<WebViewPlatform> web = platform();
    return web ? web->createPage(parent) : nullptr;
}

QCoro::Task<void> DesktopWebViewRuntime::clearSession()
{
    std::shared_ptr<WebViewPlatform> web = platform();
    if (!web)
        co_return;
    // Each step's task is created only when the one before has ended or been given up, so with the
    // default limit the three waits add up to about 24 seconds at worst. The local pointer keeps
    // the platform alive throughout.
    co_await clearStep("Deleting cookies", web->deleteAllCookies());
    co_await clearStep("Clearing caches", web->clearHttpCache());
    co_await clearStep("Clearing web storage", web->clearWebStorage());
}

void DesktopWebViewRuntime::setClearStepLimitMsForTests(int ms) { s_clearStepLimitMs = ms; }

void DesktopWebViewRuntime::resetForTests()
{
    unavailableMessage.reset();
    s_inFlight.reset();
    s_clearStepLimitMs = kClearStepLimitMs;
}
