// Calendar days as the dual calendar meets them: any day the user can page
// to. The input's first eight bytes are the day's Julian day number (little
// endian); the next four, a month number for the name tables.
//
// Properties: every day gives a Hijri day 1..30 and month 1..12 and its parts
// in each language without fault; from the start of the Hijri calendar on,
// the next day is the next Hijri day (day + 1 in the same month, or the first
// of the next month or year), so no day is skipped or repeated; month names
// exist for any month number.

#include "core/hijri_date_utils.h"
#include "fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    qint64 julian = 0;
    std::int32_t month = 0;
    std::memcpy(&julian, data, std::min<size_t>(size, sizeof julian));
    if (size > sizeof julian)
        std::memcpy(&month, data + sizeof julian, std::min<size_t>(size - sizeof julian, sizeof month));
    const QDate day = QDate::fromJulianDay(julian);
    if (!day.isValid())
        return -1;

    const HijriDate h = HijriDateUtils::gregorianToHijri(day);
    FUZZ_CHECK(h.day >= 1 && h.day <= 30 && h.month >= 1 && h.month <= 12, day.toString(Qt::ISODate));
    // From 1 Muharram 1 (16 July 622 in the Julian calendar, Julian day
    // 1948440; QDate counts in the proleptic Gregorian calendar, where that
    // day is 19 July) to the end of the Gregorian range the calendar shows in
    // practice.
    static const qint64 start = 1948440;
    static const qint64 end = QDate(9999, 12, 30).toJulianDay();
    if (julian >= start && julian <= end) {
        const HijriDate next = HijriDateUtils::gregorianToHijri(day.addDays(1));
        const bool sameMonth = next.year == h.year && next.month == h.month && next.day == h.day + 1;
        const bool nextMonth = next.day == 1
            && ((next.year == h.year && next.month == h.month + 1) || (next.year == h.year + 1 && next.month == 1 && h.month == 12));
        FUZZ_CHECK(sameMonth || nextMonth, day.toString(Qt::ISODate) + QStringLiteral(" -> %1-%2-%3 then %4-%5-%6")
                                               .arg(h.year).arg(h.month).arg(h.day).arg(next.year).arg(next.month).arg(next.day));
        FUZZ_CHECK(h.year >= 1, QString::number(h.year));
    }
    for (const char *language : {"id", "en", "ar", "xx"}) {
        const QString lang = QString::fromLatin1(language);
        FUZZ_CHECK(!HijriDateUtils::hijriMonthName(month, lang).isEmpty(), lang);
        FUZZ_CHECK(!HijriDateUtils::gregorianMonthName(month, lang).isEmpty(), lang);
    }
    HijriDateUtils::hijriParts(day);
    HijriDateUtils::gregorianParts(day);
    return 0;
}
