#include "fake_cloud_app.h"

#include "base/async.h"
#include "fake_hang.h"

#include <stdexcept>

QCoro::Task<void> FakeCloudApp::initializeDefault()
{
    ++initCalls;
    if (eventLog)
        *eventLog << QStringLiteral("cloud");
    const Mode m = mode;
    if (m == Mode::Hang)
        co_await hangUntilTeardown();
    if (delayMs > 0)
        co_await zq::delay(delayMs);
    if (m == Mode::Fail)
        throw std::runtime_error("network unreachable");
    if (m == Mode::Unsupported)
        throw UnsupportedOperationError("platform not supported");
    m_initialized = true;
}
