#include "core/date_time.h"

#include <QTest>

#include <ctime>

using zq::DateTime;

// Local times in a zone with summer time: what is written and read must
// agree with the system's own local time on every day, the two change days
// included.
class DateTimeZoneTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Central European time: summer time from the last Sunday of March
        // 02:00 to the last Sunday of October 03:00.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }

    void agreesWithTheSystemAllYear()
    {
        const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        const qint64 end = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        const qint64 step = 37 * 60 * 1000 + 123; // lands on every hour of the day over the year
        int checked = 0;
        for (qint64 ms = start; ms < end; ms += step) {
            const QString system = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime)
                                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            const DateTime t = DateTime::fromMicrosecondsSinceEpoch(ms * 1000);
            QCOMPARE(t.toIsoString(), system);
            const std::optional<DateTime> back = DateTime::parse(system);
            QVERIFY(back.has_value());
            // In the repeated hour of October a text names two instants;
            // either reads back to the same text.
            QCOMPARE(back->toIsoString(), system);
            if (back->microsecondsSinceEpoch() != ms * 1000)
                QCOMPARE(qAbs(back->microsecondsSinceEpoch() - ms * 1000), qint64(3600) * 1000 * 1000);
            ++checked;
        }
        QVERIFY(checked > 14000);
    }

    void changeDays_data()
    {
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("local");
        QTest::newRow("last winter minute") << "2024-03-31T00:59:59.999Z" << "2024-03-31T01:59:59.999";
        QTest::newRow("first summer minute") << "2024-03-31T01:00:00.000Z" << "2024-03-31T03:00:00.000";
        QTest::newRow("last summer minute") << "2024-10-27T00:59:59.999Z" << "2024-10-27T02:59:59.999";
        QTest::newRow("first winter minute") << "2024-10-27T01:00:00.000Z" << "2024-10-27T02:00:00.000";
        QTest::newRow("summer noon") << "2024-07-01T10:00:00.000Z" << "2024-07-01T12:00:00.000";
    }
    void changeDays()
    {
        QFETCH(QString, utc);
        QFETCH(QString, local);
        const DateTime instant = *DateTime::parse(utc);
        QCOMPARE(instant.toLocal().toIsoString(), local);
        QCOMPARE(DateTime::parse(local)->toIsoString(), local);
    }
};

QTEST_GUILESS_MAIN(DateTimeZoneTest)
#include "date_time_zone_test.moc"
