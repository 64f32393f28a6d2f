#pragma once

#include "base/async.h"

#include <limits>

// What a fake that "hangs" waits on: nothing completes it, and it ends with
// OwnerGoneError when the test environment is torn down (zq::endAllWaits), so
// no test leaves a suspended coroutine behind.
inline QCoro::Task<void> hangUntilTeardown()
{
    co_await zq::delay(std::numeric_limits<int>::max());
}
