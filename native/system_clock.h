/*
 * Wall time comes from the system at each call; elapsed milliseconds count from this object's
 * construction.
 */
#pragma once

#include "platform/clock.h"

#include <QElapsedTimer>

class SystemClock : public Clock {
public:
    SystemClock() { m_timer.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 elapsedMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};
