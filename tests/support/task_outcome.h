#pragma once

#include "coro_test.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

// What a task ended with: its value, or the error it threw.
template<typename T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    QString message; // the error's what()

    bool failed() const { return bool(error); }
    // True when the error is an E (or derives from it).
    template<typename E>
    bool failedWith() const
    {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

template<typename T>
QCoro::Task<TaskOutcome<T>> captureOutcome(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        outcome.value.emplace(co_await std::move(task));
    } catch (const std::exception &e) {
        outcome.error = std::current_exception();
        outcome.message = QString::fromUtf8(e.what());
    }
    co_return outcome;
}

// Runs a task to its end on the event loop and gives its outcome.
template<typename T>
TaskOutcome<T> awaitOutcome(QCoro::Task<T> task, int limitMs = 5000)
{
    return awaitTask(captureOutcome(std::move(task)), limitMs);
}
