#pragma once

#include <QDateTime>

namespace zq {
// Local time from the registered clock (the system clock when none is registered).
QDateTime localNow();
// "2024-05-01T09:30:00.125": local ISO-8601 with milliseconds and no zone.
QString isoLocal(const QDateTime &time);
} // namespace zq
