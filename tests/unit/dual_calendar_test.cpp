/*
 * Checks the conversion of Gregorian dates to the tabular Hijri calendar, the month and era names,
 * and the card that shows both dates. The conversion is tested on chosen dates and then day by day
 * against Qt's own calendar. The card tests set the language, text scale or frozen clock of a
 * TestEnvironment, mostly before building the card, and read its labels by object name through
 * shown(). Moving the clock alone does not update a card: a refresh or its midnight timer has to
 * follow.
 */
#include "core/app_config.h"
#include "core/hijri_date_utils.h"
#include "core/design/zq_tabular_number.h"
#include "core/design/zq_text.h"
#include "layout_check.h"
#include "test_environment.h"
#include "widgets/dual_calendar.h"

#include <QCalendar>
#include <QPointer>
#include <QTest>

namespace {
QString shown(DualCalendar &card, const QString &name)
{
    auto *text = card.findChild<QWidget *>(name);
    return text ? text->property("text").toString() : QStringLiteral("<none>");
}
} // namespace

class DualCalendarTest : public QObject {
    Q_OBJECT
private slots:
    void knownDates_data();
    void knownDates();
    void agreesWithTabularCivilCalendar();
    void monthAndEraNames_data();
    void monthAndEraNames();
    void turnsOverAtLocalMidnightOnly();
    void followsLanguage();
    void stacksFromTextScaleOneAndAHalf_data();
    void stacksFromTextScaleOneAndAHalf();
    void dayNumbersHaveTabularFigures_data();
    void dayNumbersHaveTabularFigures();
    void layoutHolds();
};

void DualCalendarTest::knownDates_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    // The usual Julian day formula counts January and February as months 13 and 14 of the year
    // before, so each has a row of its own.
    QTest::newRow("2000-01-01, January goes through month 13") << QDate(2000, 1, 1) << 24 << 9 << 1420;
    QTest::newRow("2025-02-28, February goes through month 14") << QDate(2025, 2, 28) << 29 << 8 << 1446;
    // The row above is 29 of month 8 and this is the next day, so month 8 of 1446 has 29 days and
    // the month must turn here rather than go on to 30.
    QTest::newRow("2025-03-01 opens Ramadan") << QDate(2025, 3, 1) << 1 << 9 << 1446;
    QTest::newRow("2026-01-01") << QDate(2026, 1, 1) << 12 << 7 << 1447;
    QTest::newRow("leap day 2024") << QDate(2024, 2, 29) << 19 << 8 << 1445;
    // QDate is proleptic Gregorian: 16 July 622 of the Julian calendar is 19 July here.
    QTest::newRow("the first day of the calendar") << QDate(622, 7, 19) << 1 << 1 << 1;
    // 353 days after 19 July 622, which makes the first year 354 days long and gives its last
    // month 29 days.
    QTest::newRow("the last day of its first year") << QDate(623, 7, 7) << 29 << 12 << 1;
}

void DualCalendarTest::knownDates()
{
    QFETCH(QDate, date);
    const HijriDate h = HijriDateUtils::gregorianToHijri(date);
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, year);
    QCOMPARE(h.day, day);
    QCOMPARE(h.month, month);
    QCOMPARE(h.year, year);
}

// Qt's Islamic civil calendar is the same tabular calendar: every day from
// 1900 to 2100 must agree, across every month and year boundary.
void DualCalendarTest::agreesWithTabularCivilCalendar()
{
    const QCalendar oracle(QCalendar::System::IslamicCivil);
    // Qt can be built without this calendar; the check reports that directly instead of as a wrong
    // date in the loop.
    QVERIFY(oracle.isValid());
    int checked = 0;
    for (QDate d(1900, 3, 1); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
        const QCalendar::YearMonthDay want = oracle.partsFromDate(d);
        const HijriDate got = HijriDateUtils::gregorianToHijri(d);
        // Compared by hand so that the message is built only for a mismatch. QFAIL leaves the test
        // at the first differing day and names the date with both results.
        if (got.day != want.day || got.month != want.month || got.year != want.year)
            QFAIL(qPrintable(QStringLiteral("%1: %2-%3-%4, oracle %5-%6-%7")
                                 .arg(d.toString(Qt::ISODate))
                                 .arg(got.year).arg(got.month).arg(got.day)
                                 .arg(want.year).arg(want.month).arg(want.day)));
        ++checked;
    }
    // The range holds 73,355 days, so this guards against a loop that ended early and compared too
    // little.
    QVERIFY(checked > 73000);
}

void DualCalendarTest::monthAndEraNames_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("hijri");
    QTest::addColumn<QString>("gregorian");
    QTest::addColumn<QString>("hijriEra");
    QTest::addColumn<QString>("gregorianEra");
    // The one month number is looked up in both calendars: 8 gives Sya'ban and Agustus.
    QTest::newRow("id") << "id" << 8 << "Sya'ban" << "Agustus" << "H" << "M";
    QTest::newRow("en, curly apostrophe") << "en" << 8 << QStringLiteral("Sha\u2018ban") << "August" << "AH" << "CE";
    QTest::newRow("en month 11") << "en" << 11 << QStringLiteral("Dhu al-Qa\u2018dah") << "November" << "AH" << "CE";
    QTest::newRow("ar") << "ar" << 9 << QStringLiteral("رمضان") << QStringLiteral("سبتمبر") << QStringLiteral("هـ")
                        << QStringLiteral("م");
    // A language without names of its own falls back to the Indonesian ones, eras included.
    QTest::newRow("other language reads as id") << "fr" << 4 << "Rabi'uts Tsani" << "April" << "H" << "M";
    // Months outside 1 to 12 go to the nearest end: 13 reads as 12, and 0 in the next row reads as
    // 1.
    QTest::newRow("month clamped high") << "id" << 13 << "Dzulhijjah" << "Desember" << "H" << "M";
    QTest::newRow("month clamped low") << "en" << 0 << "Muharram" << "January" << "AH" << "CE";
}

void DualCalendarTest::monthAndEraNames()
{
    QFETCH(QString, language);
    QFETCH(int, month);
    QTEST(HijriDateUtils::hijriMonthName(month, language), "hijri");
    QTEST(HijriDateUtils::gregorianMonthName(month, language), "gregorian");
    QTEST(HijriDateUtils::hijriEra(language), "hijriEra");
    QTEST(HijriDateUtils::gregorianEra(language), "gregorianEra");
}

void DualCalendarTest::turnsOverAtLocalMidnightOnly()
{
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(QStringLiteral("en"));
    // Evening of 28 February 2025: past sunset the Hijri day must not move yet.
    env.clock->freeze(QDateTime(QDate(2025, 2, 28), QTime(19, 30)));
    DualCalendar card;
    QCOMPARE(shown(card, QStringLiteral("hijriDay")), QStringLiteral("29"));
    QCOMPARE(shown(card, QStringLiteral("hijriMonth")), QStringLiteral("Sha\u2018ban"));
    QVERIFY(card.midnightTimer().isActive());
    // A coarse timer may be off by about 5 percent. From 19:30 to midnight is 270 minutes, so the
    // card could turn over some 13 minutes early or late.
    QCOMPARE(card.midnightTimer().timerType(), Qt::PreciseTimer);

    env.clock->freeze(QDateTime(QDate(2025, 2, 28), QTime(23, 59, 59)));
    // A QPointer becomes null when its widget is deleted, so checking it again after refresh()
    // shows that the label was kept and not rebuilt.
    const QPointer<QWidget> sameDay = card.findChild<QWidget *>(QStringLiteral("hijriDay"));
    QVERIFY(sameDay);
    card.refresh();
    // From 23:59:59 to midnight is one second.
    QCOMPARE(card.midnightTimer().interval(), 1000);
    QCOMPARE(shown(card, QStringLiteral("hijriDay")), QStringLiteral("29"));
    // The same day keeps the card as it is.
    QVERIFY(sameDay);
    QCOMPARE(card.findChild<QWidget *>(QStringLiteral("hijriDay")), sameDay.data());

    // Brings the frozen clock to exactly 00:00:00 on 1 March. This must come before the timeout,
    // because the handler takes the date from the clock.
    env.clock->advance(1000);
    // Fires the timer without waiting. Only QTimer itself can emit timeout directly, so the signal
    // is invoked by name.
    QMetaObject::invokeMethod(&card.midnightTimer(), "timeout");
    QCOMPARE(card.now().date(), QDate(2025, 3, 1));
    QCOMPARE(shown(card, QStringLiteral("hijriDay")), QStringLiteral("1"));
    QCOMPARE(shown(card, QStringLiteral("hijriMonth")), QStringLiteral("Ramadan"));
    QCOMPARE(shown(card, QStringLiteral("gregorianDay")), QStringLiteral("1"));
    QCOMPARE(shown(card, QStringLiteral("gregorianMonth")), QStringLiteral("March"));
    QCOMPARE(shown(card, QStringLiteral("hijriYear")), QStringLiteral("1446 AH"));
    // Re-armed for the following midnight, one timer only.
    QVERIFY(card.midnightTimer().isActive());
    // The clock stands exactly at midnight, so the next one is a full day away: 86,400,000 ms, and
    // not 0.
    QCOMPARE(card.midnightTimer().interval(), 24 * 3600 * 1000);
}

void DualCalendarTest::followsLanguage()
{
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(QStringLiteral("id"));
    env.clock->freeze(QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
    DualCalendar card;
    QCOMPARE(shown(card, QStringLiteral("hijriMonth")), QStringLiteral("Rajab"));
    QCOMPARE(shown(card, QStringLiteral("gregorianYear")), QStringLiteral("2026 M"));
    // The card is already built and nobody calls refresh(), so it has to follow the locale
    // notifier by itself.
    AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
    QCOMPARE(shown(card, QStringLiteral("hijriMonth")), QStringLiteral("رجب"));
    QCOMPARE(shown(card, QStringLiteral("hijriYear")), QStringLiteral("1447 هـ"));
    QCOMPARE(shown(card, QStringLiteral("gregorianMonth")), QStringLiteral("يناير"));
    QCOMPARE(shown(card, QStringLiteral("gregorianYear")), QStringLiteral("2026 م"));
}

void DualCalendarTest::stacksFromTextScaleOneAndAHalf_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("stacked");
    QTest::newRow("1.0") << 1.0 << false;
    // Together with the next row this pins the limit: 1.49 stays side by side and exactly 1.5
    // already stacks.
    QTest::newRow("1.49") << 1.49 << false;
    QTest::newRow("exactly 1.5") << 1.5 << true;
    QTest::newRow("2.0") << 2.0 << true;
}

void DualCalendarTest::stacksFromTextScaleOneAndAHalf()
{
    TestEnvironment env;
    QFETCH(double, scale);
    // Set before the card is built, so the card sees this scale from the start.
    env.display->scale = scale;
    DualCalendar card;
    QTEST(card.stacked(), "stacked");
}

void DualCalendarTest::dayNumbersHaveTabularFigures_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("id") << "id";
    QTest::newRow("en") << "en";
    QTest::newRow("ar") << "ar";
}

// Every day number from 1 to 30 of one length is as wide as any other, and
// the days are drawn in the face's tabular digits.
void DualCalendarTest::dayNumbersHaveTabularFigures()
{
    QFETCH(QString, language);
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(language);
    DualCalendar card;
    card.resize(360, 260);
    card.show();
    auto *day = card.findChild<ZQTabularNumber *>(QStringLiteral("hijriDay"));
    QVERIFY(day);
    QVERIFY(card.findChild<ZQTabularNumber *>(QStringLiteral("gregorianDay")));
    // The sample numbers borrow the style of the card's own day number, so they are measured
    // exactly as the card draws it. The lambdas hold a pointer to that label, which lives as long
    // as the card.
    const ZQTabularNumber ones(QStringLiteral("11"), [day] { return day->style(); });
    const ZQTabularNumber twenty(QStringLiteral("20"), [day] { return day->style(); });
    const ZQTabularNumber eights(QStringLiteral("28"), [day] { return day->style(); });
    const ZQTabularNumber one(QStringLiteral("1"), [day] { return day->style(); });
    const ZQTabularNumber seven(QStringLiteral("7"), [day] { return day->style(); });
    // Without this, widths that were all zero would pass every comparison below.
    QVERIFY(ones.textWidth() > 0);
    // In proportional figures a 1 is usually narrower than other digits, so 11 against 20 and 28
    // would show the difference.
    QCOMPARE(ones.textWidth(), twenty.textWidth());
    QCOMPARE(ones.textWidth(), eights.textWidth());
    QCOMPARE(one.textWidth(), seven.textWidth());
    // Two digits must take exactly twice the width of one, with no kerning between them. The
    // tolerance only absorbs floating-point rounding.
    QVERIFY(std::abs(2 * one.textWidth() - ones.textWidth()) < 0.01);
    QCOMPARE(ones.sizeHint(), twenty.sizeHint());
}

void DualCalendarTest::layoutHolds()
{
    TestEnvironment env;
    // This date converts to 29 of month 5, 1447, so both day numbers have two digits when the
    // layout is measured.
    env.clock->freeze(QDateTime(QDate(2025, 11, 20), QTime(10, 0)));
    ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(
        [](QWidget *host) {
            // The host owns the card. The cap of 360 equals the width of the first size, while the
            // second gives the host more room than the card may use.
            auto *card = new DualCalendar(host);
            card->setMaximumWidth(360);
            return card;
        },
        {QSize(360, 260), QSize(600, 300)}));
}

QTEST_MAIN(DualCalendarTest)
#include "dual_calendar_test.moc"
