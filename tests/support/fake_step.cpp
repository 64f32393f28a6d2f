#include "fake_step.h"

#include "base/async.h"
#include "fake_hang.h"
#include "platform/cloud_auth.h"

#include <stdexcept>

QCoro::Task<void> playFakeStep(FakeStep step, QString what)
{
    if (step.hang)
        co_await hangUntilTeardown();
    if (step.delayMs > 0)
        co_await zq::delay(step.delayMs);
    if (!step.fail)
        co_return;
    if (!step.failCode.isEmpty())
        throw CloudAuthError(step.failCode, what + QStringLiteral(" failed"));
    throw std::runtime_error((what + QStringLiteral(" failed")).toStdString());
}
