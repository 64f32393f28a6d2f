#include "core/hijri_date_utils.h"

#include "core/loc.h"

#include <QtGlobal>
#include <array>
#include <cmath>

namespace {
using Names = std::array<const char16_t *, 12>;

constexpr Names kHijriId{u"Muharram", u"Shafar", u"Rabi'ul Awwal", u"Rabi'uts Tsani", u"Jumadil Ula",
                         u"Jumadil Akhir", u"Rajab", u"Sya'ban", u"Ramadhan", u"Syawwal", u"Dzulqa'dah",
                         u"Dzulhijjah"};
constexpr Names kHijriEn{u"Muharram", u"Safar", u"Rabi al-Awwal", u"Rabi al-Thani", u"Jumada al-Ula",
                         u"Jumada al-Akhirah", u"Rajab", u"Sha\u2018ban", u"Ramadan", u"Shawwal",
                         u"Dhu al-Qa\u2018dah", u"Dhu al-Hijjah"};
constexpr Names kHijriAr{u"محرم", u"صفر", u"ربيع الأول", u"ربيع الآخر", u"جمادى الأولى", u"جمادى الآخرة",
                         u"رجب", u"شعبان", u"رمضان", u"شوال", u"ذو القعدة", u"ذو الحجة"};
constexpr Names kGregorianId{u"Januari", u"Februari", u"Maret", u"April", u"Mei", u"Juni",
                             u"Juli", u"Agustus", u"September", u"Oktober", u"November", u"Desember"};
constexpr Names kGregorianEn{u"January", u"February", u"March", u"April", u"May", u"June",
                             u"July", u"August", u"September", u"October", u"November", u"December"};
constexpr Names kGregorianAr{u"يناير", u"فبراير", u"مارس", u"أبريل", u"مايو", u"يونيو",
                             u"يوليو", u"أغسطس", u"سبتمبر", u"أكتوبر", u"نوفمبر", u"ديسمبر"};

QString pick(const Names &id, const Names &en, const Names &ar, int month, const QString &language)
{
    const int i = qBound(1, month, 12) - 1;
    const Names &names = language == QLatin1String("ar") ? ar : language == QLatin1String("en") ? en : id;
    return QString::fromUtf16(names[size_t(i)]);
}
} // namespace

HijriDate HijriDateUtils::gregorianToHijri(const QDate &date)
{
    // Julian Day Number of the civil date, then the 30-year tabular cycle.
    // Every division truncates toward zero, as C++ integer division does.
    long long y = date.year();
    long long m = date.month();
    const long long d = date.day();
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    const long long a = y / 100;
    const long long b = 2 - a + a / 4;
    const long long jd = static_cast<long long>(std::trunc(365.25 * double(y + 4716)))
        + static_cast<long long>(std::trunc(30.6001 * double(m + 1))) + d + b - 1524;
    long long l = jd - 1948440 + 10632;
    const long long n = (l - 1) / 10631;
    l = l - 10631 * n + 354;
    const long long j = ((10985 - l) / 5316) * ((50 * l) / 17719) + (l / 5670) * ((43 * l) / 15238);
    l = l - ((30 - j) / 15) * ((17719 * j) / 50) - (j / 16) * ((15238 * j) / 43) + 29;
    const long long month = (24 * l) / 709;
    const long long day = l - (709 * month) / 24;
    const long long year = 30 * n + j - 30;
    return {int(qBound(1LL, day, 30LL)), int(qBound(1LL, month, 12LL)), int(year)};
}

QString HijriDateUtils::hijriMonthName(int month, const QString &language)
{
    return pick(kHijriId, kHijriEn, kHijriAr, month, language);
}

QString HijriDateUtils::gregorianMonthName(int month, const QString &language)
{
    return pick(kGregorianId, kGregorianEn, kGregorianAr, month, language);
}

QString HijriDateUtils::hijriEra(const QString &language)
{
    if (language == QLatin1String("ar"))
        return QStringLiteral("هـ");
    return language == QLatin1String("en") ? QStringLiteral("AH") : QStringLiteral("H");
}

QString HijriDateUtils::gregorianEra(const QString &language)
{
    if (language == QLatin1String("ar"))
        return QStringLiteral("م");
    return language == QLatin1String("en") ? QStringLiteral("CE") : QStringLiteral("M");
}

CalendarDateParts HijriDateUtils::hijriParts(const QDate &date)
{
    const HijriDate h = gregorianToHijri(date);
    const QString lang = Loc::language();
    return {h.day, hijriEra(lang), hijriMonthName(h.month, lang), h.year};
}

CalendarDateParts HijriDateUtils::gregorianParts(const QDate &date)
{
    const QString lang = Loc::language();
    return {date.day(), gregorianEra(lang), gregorianMonthName(date.month(), lang), date.year()};
}
