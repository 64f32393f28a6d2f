#pragma once

#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>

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
struct Outcome {
    bool done = false;
    std::exception_ptr error;
};
template<typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<Outcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}
} // namespace coro_test_detail

// Runs a task to its end and gives its error (null when it succeeded), failing
// the test after limitMs.
template<typename T>
std::exception_ptr awaitFailure(QCoro::Task<T> task, int limitMs = 5000)
{
    auto outcome = std::make_shared<coro_test_detail::Outcome>();
    coro_test_detail::settle<T>(std::move(task), outcome);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome->done, limitMs); }();
    return outcome->error;
}

// The text of an error, or the empty text for none.
inline QString errorText(std::exception_ptr error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
