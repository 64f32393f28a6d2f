#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace zq {

// An instant with microsecond precision that remembers whether it was given
// in UTC or in local time. Comparisons look at the instant only; the text
// form follows the zone: "2024-05-01T09:30:00.125" for local time,
// "2024-05-01T02:30:00.125456Z" for UTC (microseconds only when not zero).
class DateTime {
public:
    // The epoch, in local time.
    DateTime() = default;

    // Local time from the registered clock.
    static DateTime now();
    // Keeps the zone kind: a UTC QDateTime stays UTC, anything else becomes
    // local time at the same instant.
    static DateTime fromQDateTime(const QDateTime &time);
    static DateTime fromMicrosecondsSinceEpoch(qint64 micros, bool utc = false);

    // ISO 8601: a date ("2024-05-01" or "20240501"), optionally followed by
    // "T" or a blank and a time ("09", "09:30", "09:30:00", with a fraction
    // of any length, digits past the sixth ignored), optionally followed by
    // "Z" or an offset ("+07", "+0700", "+07:00"). A zone makes the result
    // UTC; without one it is local time. Anything else, or a value out of
    // range, gives nothing.
    static std::optional<DateTime> parse(QStringView text);

    qint64 microsecondsSinceEpoch() const { return m_micros; }
    bool isUtc() const { return m_utc; }

    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(m_micros, true); }
    DateTime toLocal() const { return fromMicrosecondsSinceEpoch(m_micros, false); }
    DateTime addMicroseconds(qint64 micros) const { return fromMicrosecondsSinceEpoch(m_micros + micros, m_utc); }
    // Millisecond precision, in the same zone kind.
    QDateTime toQDateTime() const;

    // The text form described above.
    QString toIsoString() const;

    friend bool operator==(const DateTime &a, const DateTime &b) { return a.m_micros == b.m_micros; }
    friend std::strong_ordering operator<=>(const DateTime &a, const DateTime &b) { return a.m_micros <=> b.m_micros; }

private:
    qint64 m_micros = 0;
    bool m_utc = false;
};

} // namespace zq
