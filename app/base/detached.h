#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>

// Text of a caught exception, for logs and reports.
QString describeException(std::exception_ptr error);

namespace zq {

using AsyncErrorHandler = std::function<void(std::exception_ptr)>;
// The handler that runDetached hands escaped errors to (the telemetry service
// installs one when it starts). Without one, only the error's kind is logged:
// its text may hold what must not reach a log unredacted.
void setAsyncErrorHandler(AsyncErrorHandler handler);
void handleAsyncError(std::exception_ptr error);

namespace detail {
template<typename T>
QCoro::Task<void> guarded(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        handleAsyncError(std::current_exception());
    }
}
} // namespace detail

// Starts a task nobody waits for; an error that escapes it goes to the
// handler of asynchronous errors instead of vanishing.
template<typename T>
void runDetached(QCoro::Task<T> task)
{
    detail::guarded<T>(std::move(task));
}

} // namespace zq
