#include "fake_cloud_auth.h"

#include "core/async.h"
#include "fake_hang.h"

#include <stdexcept>

QCoro::Task<std::optional<QString>> FakeCloudAuth::idToken(bool forceRefresh)
{
    tokenCalls << forceRefresh;
    if (hangToken)
        co_await hangUntilTeardown();
    if (tokenDelayMs > 0)
        co_await zq::delay(tokenDelayMs);
    if (failToken)
        throw std::runtime_error("token service unavailable");
    if (!user)
        co_return std::nullopt;
    co_return token;
}
