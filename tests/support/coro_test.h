#pragma once

#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

// Runs a task to completion on the event loop, failing the test after limitMs.
template<typename T>
T awaitTask(QCoro::Task<T> task, int limitMs = 5000)
{
    if constexpr (std::is_void_v<T>) {
        bool done = false;
        task.then([&] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, limitMs);
    } else {
        std::optional<T> result;
        task.then([&](T value) { result.emplace(std::move(value)); });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), limitMs); }();
        if (!result)
            return T{};
        return std::move(*result);
    }
}

namespace coro_test_detail {
template<typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<std::pair<bool, std::exception_ptr>> out)
{
    try {
        co_await std::move(task);
    } catch (...) {
        out->second = std::current_exception();
    }
    out->first = true;
}
} // namespace coro_test_detail

// Runs a task to completion and returns its error, or null when it
// succeeded; fails the test after limitMs.
template<typename T>
std::exception_ptr awaitError(QCoro::Task<T> task, int limitMs = 5000)
{
    auto out = std::make_shared<std::pair<bool, std::exception_ptr>>(false, nullptr);
    coro_test_detail::settle<T>(std::move(task), out);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(out->first, limitMs); }();
    return out->second;
}

// The text of an error returned by awaitError (empty for none).
inline QString errorText(std::exception_ptr error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("(unknown error)");
    }
}
