#include "core/date_time.h"

#include "core/local_clock.h"

#include <QHash>
#include <QRegularExpression>

namespace zq {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString yearText(int year)
{
    if (year >= 0 && year <= 9999)
        return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    const QString digits = QStringLiteral("%1").arg(qAbs(year), 6, 10, QLatin1Char('0'));
    return (year < 0 ? QLatin1Char('-') : QLatin1Char('+')) + digits;
}

constexpr qint64 kDayMs = 24 * 3600 * 1000;
constexpr qint64 kMemoLifeMs = 60 * 1000;

// The system's local offset (seconds east of UTC) at an instant. Asking the
// system costs a file check every time, and a list of notes asks for
// thousands, so the offset of each UTC day whose two ends agree is kept; a
// day with a zone change is asked for exactly. Forgotten every minute, so a
// changed system zone is followed.
int localOffsetAt(qint64 msUtc)
{
    struct Memo {
        qint64 bornMs = 0;
        QHash<qint64, int> byDay;
    };
    static Memo memo;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (nowMs - memo.bornMs > kMemoLifeMs || nowMs < memo.bornMs) {
        memo.byDay.clear();
        memo.bornMs = nowMs;
    }
    auto exact = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc(); };
    const qint64 day = floorDiv(msUtc, kDayMs);
    if (const auto it = memo.byDay.constFind(day); it != memo.byDay.constEnd())
        return *it;
    const int atStart = exact(day * kDayMs);
    if (atStart != exact(day * kDayMs + kDayMs - 1))
        return exact(msUtc);
    memo.byDay.insert(day, atStart);
    return atStart;
}

// The instant whose local time has these fields, or nothing in a gap.
std::optional<qint64> localFieldsToMs(const QDate &date, const QTime &time)
{
    const qint64 asUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int guess = localOffsetAt(asUtc);
    const qint64 instant = asUtc - qint64(guess) * 1000;
    if (localOffsetAt(instant) == guess)
        return instant;
    const QDateTime local(date, time, Qt::LocalTime); // around a zone change
    if (!local.isValid())
        return std::nullopt;
    return local.toMSecsSinceEpoch();
}

} // namespace

DateTime DateTime::now() { return fromQDateTime(localNow()); }

DateTime DateTime::fromQDateTime(const QDateTime &time)
{
    if (!time.isValid())
        return DateTime();
    return fromMicrosecondsSinceEpoch(time.toMSecsSinceEpoch() * 1000, time.timeSpec() == Qt::UTC);
}

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 micros, bool utc)
{
    DateTime t;
    t.m_micros = micros;
    t.m_utc = utc;
    return t;
}

std::optional<DateTime> DateTime::parse(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
        "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    auto number = [&](int group, int fallback) {
        const QStringView s = m.capturedView(group);
        return s.isEmpty() ? fallback : s.toInt();
    };
    const int year = m.capturedView(1).toInt();
    const int month = number(2, 1);
    const int day = number(3, 1);
    const int hour = number(4, 0);
    const int minute = number(5, 0);
    const int second = number(6, 0);
    qint64 fraction = 0; // microseconds
    if (const QStringView digits = m.capturedView(7); !digits.isEmpty()) {
        const QString six = digits.left(6).toString().leftJustified(6, QLatin1Char('0'));
        fraction = six.toLongLong();
    }
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(hour, minute, second, int(fraction / 1000));
    const qint64 micros = fraction % 1000;

    if (m.capturedView(8).isEmpty()) {
        const std::optional<qint64> ms = localFieldsToMs(date, time);
        if (!ms)
            return std::nullopt;
        return fromMicrosecondsSinceEpoch(*ms * 1000 + micros, false);
    }
    qint64 offsetMinutes = 0;
    if (!m.capturedView(9).isEmpty()) {
        const int offsetHours = m.capturedView(10).toInt();
        const int offsetMins = number(11, 0);
        if (offsetMins > 59)
            return std::nullopt;
        offsetMinutes = offsetHours * 60 + offsetMins;
        if (m.capturedView(9) == QLatin1String("-"))
            offsetMinutes = -offsetMinutes;
    }
    const QDateTime utc(date, time, Qt::UTC);
    return fromMicrosecondsSinceEpoch((utc.toMSecsSinceEpoch() - offsetMinutes * 60 * 1000) * 1000 + micros, true);
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_micros, 1000), m_utc ? Qt::UTC : Qt::LocalTime);
}

QString DateTime::toIsoString() const
{
    const qint64 ms = floorDiv(m_micros, 1000);
    const int micros = int(m_micros - ms * 1000);
    const qint64 shifted = m_utc ? ms : ms + qint64(localOffsetAt(ms)) * 1000;
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(shifted, Qt::UTC);
    const QDate d = t.date();
    const QTime h = t.time();
    QString out = yearText(d.year()) + QLatin1Char('-') + twoDigits(d.month()) + QLatin1Char('-') + twoDigits(d.day())
                  + QLatin1Char('T') + twoDigits(h.hour()) + QLatin1Char(':') + twoDigits(h.minute()) + QLatin1Char(':')
                  + twoDigits(h.second()) + QLatin1Char('.') + QStringLiteral("%1").arg(h.msec(), 3, 10, QLatin1Char('0'));
    if (micros != 0)
        out += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    if (m_utc)
        out += QLatin1Char('Z');
    return out;
}

} // namespace zq
