#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// Runs the event loop until task completes and gives its value.
template<typename T>
T run(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    task.then([&](T value) {
        result.emplace(std::move(value));
        loop.quit();
    });
    if (!result)
        loop.exec();
    return std::move(*result);
}

inline void run(QCoro::Task<void> task)
{
    QEventLoop loop;
    bool done = false;
    task.then([&] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
}

// The middle of the values (the mean of the two middle ones for an even
// count); 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
