#include "core/date_time.h"

#include "core/local_clock.h"

#include <QHash>
#include <QRegularExpression>

#include <limits>

namespace zq {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QString yearText(int year)
{
    if (year >= 0 && year <= 9999)
        return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    const QString digits = QStringLiteral("%1").arg(qAbs(year), 6, 10, QLatin1Char('0'));
    return (year < 0 ? QLatin1Char('-') : QLatin1Char('+')) + digits;
}

constexpr qint64 kDayMs = 24 * 3600 * 1000;

QByteArray fourDigits(int v)
{
    const char digits[4] = {char('0' + v / 1000), char('0' + v / 100 % 10), char('0' + v / 10 % 10), char('0' + v % 10)};
    return QByteArray(digits, 4);
}

// "-MM-DDTHH:MM:SS.mmm", then three more digits for microseconds when not
// zero, and "Z" for UTC: written digit by digit, as a list of notes writes
// thousands of them.
QString toIsoStringTail(int month, int day, int msOfDay, int micros, bool utc)
{
    char out[24];
    int at = 0;
    const auto put2 = [&](char lead, int v) {
        out[at++] = lead;
        out[at++] = char('0' + v / 10);
        out[at++] = char('0' + v % 10);
    };
    const int hour = msOfDay / 3600000;
    const int minute = msOfDay / 60000 % 60;
    const int second = msOfDay / 1000 % 60;
    const int milli = msOfDay % 1000;
    put2('-', month);
    put2('-', day);
    put2('T', hour);
    put2(':', minute);
    put2(':', second);
    out[at++] = '.';
    out[at++] = char('0' + milli / 100);
    out[at++] = char('0' + milli / 10 % 10);
    out[at++] = char('0' + milli % 10);
    if (micros != 0) {
        out[at++] = char('0' + micros / 100);
        out[at++] = char('0' + micros / 10 % 10);
        out[at++] = char('0' + micros % 10);
    }
    if (utc)
        out[at++] = 'Z';
    return QString::fromLatin1(out, at);
}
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
        // The day asked for last: a list's dates mostly share a few days.
        qint64 lastDay = std::numeric_limits<qint64>::min();
        int lastOffset = 0;
    };
    // One per thread: long lists are read and written on worker threads too.
    thread_local Memo memo;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (nowMs - memo.bornMs > kMemoLifeMs || nowMs < memo.bornMs) {
        memo.byDay.clear();
        memo.lastDay = std::numeric_limits<qint64>::min();
        memo.bornMs = nowMs;
    }
    auto exact = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc(); };
    const qint64 day = floorDiv(msUtc, kDayMs);
    if (day == memo.lastDay)
        return memo.lastOffset;
    if (const auto it = memo.byDay.constFind(day); it != memo.byDay.constEnd()) {
        memo.lastDay = day;
        memo.lastOffset = *it;
        return *it;
    }
    const int atStart = exact(day * kDayMs);
    if (atStart != exact(day * kDayMs + kDayMs - 1))
        return exact(msUtc);
    memo.byDay.insert(day, atStart);
    memo.lastDay = day;
    memo.lastOffset = atStart;
    return atStart;
}

// The instant whose UTC time has these fields (valid ones), counted here:
// a list of notes reads thousands of dates.
qint64 utcFieldsToMs(const QDate &date, const QTime &time)
{
    constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
    return (date.toJulianDay() - kEpochJulianDay) * kDayMs + time.msecsSinceStartOfDay();
}

// The instant whose local time has these fields, or nothing in a gap.
std::optional<qint64> localFieldsToMs(const QDate &date, const QTime &time)
{
    const qint64 asUtc = utcFieldsToMs(date, time);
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

namespace {

// The parts of an ISO 8601 text; empty views for parts it leaves out.
struct IsoParts {
    int year = 0;
    QStringView month, day, hour, minute, second, fraction;
    bool zoned = false;
    QStringView sign, offsetHours, offsetMinutes;
};

bool isDigitRun(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

int digitsValue(QStringView s)
{
    int v = 0;
    for (QChar c : s)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

// The form this system writes, "2024-05-01T09:30:00.125" with an optional
// "Z" (and up to six fraction digits), read without the general pattern: a
// list of notes holds thousands of such texts.
bool matchWrittenForm(QStringView text, IsoParts &parts)
{
    const qsizetype n = text.size();
    if (n < 21 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':'
        || text[19] != u'.')
        return false;
    const bool zoned = text[n - 1] == u'Z';
    const QStringView fraction = text.sliced(20, n - 20 - (zoned ? 1 : 0));
    if (fraction.isEmpty() || fraction.size() > 6 || !isDigitRun(fraction))
        return false;
    for (qsizetype at : {0, 5, 8, 11, 14, 17})
        if (!isDigitRun(text.sliced(at, at == 0 ? 4 : 2)))
            return false;
    parts.year = digitsValue(text.sliced(0, 4));
    parts.month = text.sliced(5, 2);
    parts.day = text.sliced(8, 2);
    parts.hour = text.sliced(11, 2);
    parts.minute = text.sliced(14, 2);
    parts.second = text.sliced(17, 2);
    parts.fraction = fraction;
    parts.zoned = zoned;
    return true;
}

bool matchAnyForm(QStringView text, IsoParts &parts)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
        "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    // The views point into `text`, which outlives the parts.
    const auto view = [&](int group) {
        const qsizetype start = m.capturedStart(group);
        return start < 0 ? QStringView() : text.sliced(start, m.capturedLength(group));
    };
    parts.year = m.capturedView(1).toInt();
    parts.month = view(2);
    parts.day = view(3);
    parts.hour = view(4);
    parts.minute = view(5);
    parts.second = view(6);
    parts.fraction = view(7);
    parts.zoned = !view(8).isEmpty();
    parts.sign = view(9);
    parts.offsetHours = view(10);
    parts.offsetMinutes = view(11);
    return true;
}

} // namespace

std::optional<DateTime> DateTime::parse(QStringView text)
{
    IsoParts parts;
    if (!matchWrittenForm(text, parts) && !matchAnyForm(text, parts))
        return std::nullopt;
    auto number = [](QStringView s, int fallback) { return s.isEmpty() ? fallback : digitsValue(s); };
    const int year = parts.year;
    const int month = number(parts.month, 1);
    const int day = number(parts.day, 1);
    const int hour = number(parts.hour, 0);
    const int minute = number(parts.minute, 0);
    const int second = number(parts.second, 0);
    qint64 fraction = 0; // microseconds
    if (!parts.fraction.isEmpty()) {
        const QStringView six = parts.fraction.left(6);
        fraction = digitsValue(six);
        for (qsizetype i = six.size(); i < 6; ++i)
            fraction *= 10;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(hour, minute, second, int(fraction / 1000));
    const qint64 micros = fraction % 1000;

    if (!parts.zoned) {
        const std::optional<qint64> ms = localFieldsToMs(date, time);
        if (!ms)
            return std::nullopt;
        return fromMicrosecondsSinceEpoch(*ms * 1000 + micros, false);
    }
    qint64 offsetMinutes = 0;
    if (!parts.sign.isEmpty()) {
        const int offsetHours = digitsValue(parts.offsetHours);
        const int offsetMins = number(parts.offsetMinutes, 0);
        if (offsetMins > 59)
            return std::nullopt;
        offsetMinutes = offsetHours * 60 + offsetMins;
        if (parts.sign == QLatin1String("-"))
            offsetMinutes = -offsetMinutes;
    }
    return fromMicrosecondsSinceEpoch((utcFieldsToMs(date, time) - offsetMinutes * 60 * 1000) * 1000 + micros, true);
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
    // Civil date of the day number (days from 1970-01-01), proleptic
    // Gregorian, for any day a 64-bit count of milliseconds reaches.
    const qint64 days = floorDiv(shifted, kDayMs);
    const qint64 msOfDay = shifted - days * kDayMs;
    const qint64 z = days + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 0 || year > 9999) {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(shifted, Qt::UTC);
        QString out = yearText(t.date().year());
        return out + toIsoStringTail(t.date().month(), t.date().day(), t.time().msecsSinceStartOfDay(), micros, m_utc);
    }
    return QString::fromLatin1(fourDigits(int(year)))
           + toIsoStringTail(month, day, int(msOfDay), micros, m_utc);
}

} // namespace zq
