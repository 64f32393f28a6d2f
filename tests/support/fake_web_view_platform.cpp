#include "fake_web_view_platform.h"

#include "core/async.h"

#include <stdexcept>

QCoro::Task<void> FakeWebViewPlatform::prepare()
{
    ++prepareCalls;
    if (eventLog)
        *eventLog << QStringLiteral("web");
    if (hang)
        co_await zq::delay(24 * 3600 * 1000);
    if (delayMs > 0)
        co_await zq::delay(delayMs);
    if (fail)
        throw std::runtime_error("runtime missing");
}
