#pragma once

#include <QDate>
#include <QString>

// A day of the Hijri calendar (month 1 = Muharram).
struct HijriDate {
    int day = 1;
    int month = 1;
    int year = 1;
    bool operator==(const HijriDate &) const = default;
};

// What a calendar card shows of one date.
struct CalendarDateParts {
    int day = 1;
    QString era;
    QString month;
    int year = 1;
};

// The tabular (arithmetic) Hijri calendar and the month and era names of
// both calendars in the interface language. No state.
class HijriDateUtils {
public:
    // The tabular Hijri date of a local calendar day. It turns at local
    // midnight, not at sunset, and is a calculation, not a sighting.
    static HijriDate gregorianToHijri(const QDate &date);

    // Names for month 1..12 (out of range is clamped) in "id", "en" or "ar";
    // any other language reads as Indonesian.
    static QString hijriMonthName(int month, const QString &language);
    static QString gregorianMonthName(int month, const QString &language);
    static QString hijriEra(const QString &language);
    static QString gregorianEra(const QString &language);

    // In the current interface language.
    static CalendarDateParts hijriParts(const QDate &date);
    static CalendarDateParts gregorianParts(const QDate &date);
};
