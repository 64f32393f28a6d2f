#pragma once

#include <QCoro/QCoroTask>
#include <QTest>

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
