#pragma once

#include <QDateTime>

// Wall and monotonic time, injectable so tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual qint64 elapsedMs() const = 0;
};
