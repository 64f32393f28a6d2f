/*
 * Reads the time through the registered clock service on each call, so localNow() follows
 * whichever clock is installed.
 */
#include "core/local_clock.h"

#include "platform/clock.h"
#include "platform/native_services.h"

namespace zq {

QDateTime localNow()
{
    const auto clock = NativeServices::instance().clock;
    return clock ? clock->now() : QDateTime::currentDateTime();
}

QString isoLocal(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace zq
