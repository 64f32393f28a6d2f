#include "core/date_time.h"

#include "core/local_clock.h"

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
        const QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        return fromMicrosecondsSinceEpoch(local.toMSecsSinceEpoch() * 1000 + micros, false);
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
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, m_utc ? Qt::UTC : Qt::LocalTime);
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
