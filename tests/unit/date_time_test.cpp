/*
 * Checks that date texts become instants counted in microseconds and are written back in one fixed
 * form. Table rows feed a test function that parses the text, compares instant, zone kind and
 * written text, then parses the written text again. The other tests cover refused texts,
 * comparison across zones and the way to and from QDateTime. The local rows hold because the zone
 * is set before the first test runs.
 */
#include "core/date_time.h"

#include <QTest>

#include <ctime>

using zq::DateTime;

namespace {
// 2024-05-01T02:30:00.125Z
constexpr qint64 kInstantMicros = 1714530600125000;
} // namespace

class DateTimeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Local time seven hours ahead of UTC, whatever the machine's zone.
        qputenv("TZ", "WIB-7");
        // The number in TZ is what is added to local time to reach UTC, so -7 lies east: 09:30
        // local is 02:30 UTC. tzset makes the C library take up the new value, which localtime_r
        // need not do by itself.
        tzset();
    }

    // Qt Test calls this first, then runs parsesAndWritesBack once for each row.
    void parsesAndWritesBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<bool>("utc");
        QTest::addColumn<QString>("written");

        QTest::newRow("local with milliseconds")
            << "2024-05-01T09:30:00.125" << kInstantMicros << false << "2024-05-01T09:30:00.125";
        QTest::newRow("local with microseconds")
            << "2024-05-01T09:30:00.125456" << kInstantMicros + 456 << false << "2024-05-01T09:30:00.125456";
        QTest::newRow("utc") << "2024-05-01T02:30:00.125Z" << kInstantMicros << true << "2024-05-01T02:30:00.125Z";
        QTest::newRow("utc with microseconds")
            << "2024-05-01T02:30:00.125001z" << kInstantMicros + 1 << true << "2024-05-01T02:30:00.125001Z";
        // An offset is used to find the instant and then dropped: 09:30 less 7 hours is written as
        // 02:30 with a Z.
        QTest::newRow("offset becomes utc")
            << "2024-05-01T09:30:00.125+07:00" << kInstantMicros << true << "2024-05-01T02:30:00.125Z";
        QTest::newRow("negative offset without colon")
            << "2024-04-30T21:30:00.125-0500" << kInstantMicros << true << "2024-05-01T02:30:00.125Z";
        // Cut off, not rounded: .1254569 gives 456 microseconds past the millisecond, where
        // rounding would give 457.
        QTest::newRow("digits past the sixth ignored")
            << "2024-05-01T09:30:00.1254569" << kInstantMicros + 456 << false << "2024-05-01T09:30:00.125456";
        QTest::newRow("blank separator, no seconds")
            << "2024-05-01 09:30" << kInstantMicros - 125000 << false << "2024-05-01T09:30:00.000";
        QTest::newRow("compact form") << "20240501T093000" << kInstantMicros - 125000 << false << "2024-05-01T09:30:00.000";
        // Taking off 125 ms and 2 h 30 min gives midnight UTC of 1 May; seven hours less is
        // midnight local time, 17:00 UTC on 30 April.
        QTest::newRow("date only is local midnight")
            << "2024-05-01" << kInstantMicros - 125000 - (2 * 3600 + 30 * 60) * qint64(1000000) - 7 * 3600 * qint64(1000000)
            << false << "2024-05-01T00:00:00.000";
        // One microsecond before zero. Splitting seconds from fraction must round down here, to
        // second -1 and fraction 999999; cutting towards zero would give second 0 and fraction -1.
        QTest::newRow("before the epoch") << "1969-12-31T23:59:59.999999Z" << qint64(-1) << true
                                          << "1969-12-31T23:59:59.999999Z";
        // A single digit counts tenths, so .1 is 100 ms and lies 25 ms before the .125 of the
        // constant.
        QTest::newRow("one fraction digit") << "2024-05-01T02:30:00.1Z" << kInstantMicros - 25000 << true
                                            << "2024-05-01T02:30:00.100Z";
        QTest::newRow("leap day") << "2024-02-29T23:59:59.999Z" << qint64(1709251199999000) << true
                                  << "2024-02-29T23:59:59.999Z";
        QTest::newRow("leap day of a century year") << "2000-02-29T12:00:00.000Z" << qint64(951825600000000) << true
                                                    << "2000-02-29T12:00:00.000Z";
        QTest::newRow("first year") << "0001-01-01T00:00:00.000Z" << qint64(-62135596800000000) << true
                                    << "0001-01-01T00:00:00.000Z";
        QTest::newRow("last four-digit year") << "9999-12-31T23:59:59.999Z" << qint64(253402300799999000) << true
                                              << "9999-12-31T23:59:59.999Z";
        // Years above 9999 are written with a sign and six digits. The five-digit input and the
        // six-digit output both have to parse, since the written text is read again.
        QTest::newRow("five-digit year") << "+10000-01-01T00:00:00Z" << qint64(253402300800000000) << true
                                         << "+010000-01-01T00:00:00.000Z";
        // 06:00 local is 23:00 UTC on 28 February, so the local and the UTC day differ on the
        // negative side of the epoch.
        QTest::newRow("local day before the epoch") << "1965-03-01T06:00:00.000" << qint64(-152672400000000) << false
                                                    << "1965-03-01T06:00:00.000";
    }
    void parsesAndWritesBack()
    {
        QFETCH(QString, text);
        QFETCH(qint64, micros);
        QFETCH(bool, utc);
        QFETCH(QString, written);
        const std::optional<DateTime> t = DateTime::parse(text);
        QVERIFY(t.has_value());
        QCOMPARE(t->microsecondsSinceEpoch(), micros);
        QCOMPARE(t->isUtc(), utc);
        QCOMPARE(t->toIsoString(), written);
        // What was written reads back as the same instant and zone kind.
        const std::optional<DateTime> again = DateTime::parse(t->toIsoString());
        QVERIFY(again.has_value());
        QCOMPARE(again->microsecondsSinceEpoch(), micros);
        QCOMPARE(again->isUtc(), utc);
    }

    void refusesWhatIsNoDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
        // The compact form is accepted elsewhere, so a bare run of digits must not be taken for a
        // date by its first eight.
        QTest::newRow("epoch number") << "1714530600125";
        QTest::newRow("month 13") << "2024-13-01";
        QTest::newRow("30 February") << "2024-02-30";
        QTest::newRow("hour 25") << "2024-05-01T25:00";
        QTest::newRow("offset minutes 99") << "2024-05-01T09:30:00+07:99";
        QTest::newRow("trailing text") << "2024-05-01T09:30:00.125 WIB";
        QTest::newRow("leading blank") << " 2024-05-01";
        QTest::newRow("29 February of a common year") << "2023-02-29T10:00:00.000Z";
        QTest::newRow("29 February of 1900") << "1900-02-29T10:00:00.000";
        // Hour 24 is refused, not carried over to midnight of the next day.
        QTest::newRow("hour 24 in the written form") << "2024-05-01T24:00:00.000";
        QTest::newRow("minute 60 in the written form") << "2024-05-01T09:60:00.000Z";
        QTest::newRow("letter in the written form") << "2024-05-0aT09:30:00.125";
        QTest::newRow("no fraction digits") << "2024-05-01T09:30:00.Z";
        QTest::newRow("sign in a fraction") << "2024-05-01T09:30:00.-12";
    }
    void refusesWhatIsNoDate()
    {
        QFETCH(QString, text);
        QVERIFY(!DateTime::parse(text).has_value());
    }

    void comparesInstantsAcrossZones()
    {
        const DateTime local = *DateTime::parse(QStringLiteral("2024-05-01T09:30:00.125"));
        const DateTime utc = *DateTime::parse(QStringLiteral("2024-05-01T02:30:00.125Z"));
        // Equality looks at the instant alone; the zone kind shows up in the written text, which
        // differs.
        QVERIFY(local == utc);
        QVERIFY(local.toIsoString() != utc.toIsoString());
        // One microsecond after the others, so an order that compared whole milliseconds would
        // fail.
        const DateTime later = *DateTime::parse(QStringLiteral("2024-05-01T02:30:00.125001Z"));
        QVERIFY(local < later);
        QVERIFY(later > utc);
        QCOMPARE(utc.toLocal().toIsoString(), QStringLiteral("2024-05-01T09:30:00.125"));
        QCOMPARE(local.toUtc().toIsoString(), QStringLiteral("2024-05-01T02:30:00.125Z"));
    }

    void keepsTheZoneKindOfAQDateTime()
    {
        // The constant is a whole number of milliseconds, so the division loses nothing.
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(kInstantMicros / 1000, Qt::UTC);
        QCOMPARE(DateTime::fromQDateTime(utc).toIsoString(), QStringLiteral("2024-05-01T02:30:00.125Z"));
        QCOMPARE(DateTime::fromQDateTime(utc.toLocalTime()).toIsoString(), QStringLiteral("2024-05-01T09:30:00.125"));
        QCOMPARE(DateTime::fromQDateTime(utc).toQDateTime(), utc);
    }
};

// No GUI application is needed here, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(DateTimeTest)
#include "date_time_test.moc"
