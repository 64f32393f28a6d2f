/*
 * Checks that the metadata of a room failure carries a value just when it has the expected shape,
 * that diagnostic ids are well formed and distinct, and that chat messages compare without their
 * time. failure() supplies a valid failure with both optional fields unset; the tests change
 * single fields and read the JSON that metadata() builds from them.
 */
#include "models/room_failure.h"
#include "models/velmora_chat_message.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {
// 32 lower-case hex digits, the shape an id must have. The rows below derive an upper-case and a
// 31-digit form from it, and both must be refused.
const QString kId = QStringLiteral("0123456789abcdef0123456789abcdef");

// The values go in by position, so a member added in the middle of RoomFailure would shift the
// ones after it.
RoomFailure failure()
{
    return RoomFailure{QStringLiteral("web-document"), QStringLiteral("http-503"), QStringLiteral("fiqh_agent"),
                       kId, kId, std::nullopt, std::nullopt};
}
} // namespace

class RoomFailureTest : public QObject {
    Q_OBJECT

private slots:
    // A refused value is replaced by the word unknown, and its key stays in the metadata. The rows
    // sit close to the limits: an agent id of 80 letters passes and one of 81 does not, a hyphen
    // or underscore passes and a dot or blank does not.
    void metadataKeepsOnlySafeValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("agent with a dot") << "agentId" << "fiqh.agent" << "agent_id" << "unknown";
        QTest::newRow("agent with a blank") << "agentId" << "fiqh agent" << "agent_id" << "unknown";
        QTest::newRow("agent of 81") << "agentId" << QString(81, QLatin1Char('a')) << "agent_id" << "unknown";
        QTest::newRow("agent of 80") << "agentId" << QString(80, QLatin1Char('a')) << "agent_id"
                                     << QString(80, QLatin1Char('a'));
        QTest::newRow("agent with hyphen") << "agentId" << "Hadith-1_x" << "agent_id" << "Hadith-1_x";
        QTest::newRow("upper-case attempt") << "attemptId" << kId.toUpper() << "attempt_id" << "unknown";
        QTest::newRow("short event") << "eventId" << kId.left(31) << "event_id" << "unknown";
        QTest::newRow("reason with blanks") << "reason" << "Network Error" << "reason" << "unknown";
        QTest::newRow("reason ok") << "reason" << "request_rate_limited" << "reason" << "request_rate_limited";
        // A $ in a regular expression also matches before a final line feed, so a pattern anchored
        // that way would let this value through.
        QTest::newRow("reason with line feed") << "reason" << "quota\n" << "reason" << "unknown";
        QTest::newRow("reason starting with digit") << "reason" << "1abc" << "reason" << "unknown";
        QTest::newRow("scheme ok") << "pageScheme" << "chrome-error" << "page_scheme" << "chrome-error";
        QTest::newRow("scheme upper") << "pageScheme" << "HTTPS" << "page_scheme" << "unknown";
        // An empty scheme is still a set one, so its key appears with unknown instead of being
        // left out.
        QTest::newRow("scheme empty") << "pageScheme" << "" << "page_scheme" << "unknown";
    }
    void metadataKeepsOnlySafeValues()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        RoomFailure f = failure();
        // A row with a new field needs its own branch here, as a name that isn't listed ends up in
        // pageScheme.
        if (field == "agentId")
            f.agentId = value;
        else if (field == "attemptId")
            f.attemptId = value;
        else if (field == "eventId")
            f.eventId = value;
        else if (field == "reason")
            f.reason = value;
        else
            f.pageScheme = value;
        const auto m = f.metadata();
        QCOMPARE(QString::fromStdString(m.at(key.toStdString()).get<std::string>()), expected);
    }

    // The dumped text is compared, so key order counts: attempt, event, agent, then reason and
    // page scheme if they are set. One arg(kId) fills both places marked %1.
    void metadataOrderAndOptionalKeys()
    {
        RoomFailure f = failure();
        QCOMPARE(QString::fromStdString(f.metadata().dump()),
                 QStringLiteral(R"({"attempt_id":"%1","event_id":"%1","agent_id":"fiqh_agent"})").arg(kId));
        f.reason = QStringLiteral("quota");
        f.pageScheme = QStringLiteral("https");
        QCOMPARE(QString::fromStdString(f.metadata().dump()),
                 QStringLiteral(R"({"attempt_id":"%1","event_id":"%1","agent_id":"fiqh_agent","reason":"quota",)"
                                R"("page_scheme":"https"})")
                     .arg(kId));
    }

    void diagnosticIdsAreLowerHexAndFresh()
    {
        static const QRegularExpression pattern(QStringLiteral("^[a-f0-9]{32}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = newDiagnosticId();
            QVERIFY2(pattern.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // A set drops duplicates, so a size of 200 means that no id came twice. 32 hex digits have
        // room for 128 bits, which makes a chance repeat practically impossible.
        QCOMPARE(seen.size(), 200);
    }

    void chatMessagesIgnoreTheTimestamp()
    {
        const QDateTime t = QDateTime::currentDateTime();
        const VelmoraChatMessage a{QStringLiteral("bot_1"), QStringLiteral("hi"), false, t};
        const VelmoraChatMessage b{QStringLiteral("bot_1"), QStringLiteral("hi"), false, t.addSecs(5)};
        QVERIFY(a == b);
        // Equal messages must hash alike, or a QSet or QHash could hold both of them.
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(a == VelmoraChatMessage{QStringLiteral("bot_1"), QStringLiteral("hi"), true, t}));
        QVERIFY(!(a == VelmoraChatMessage{QStringLiteral("bot_2"), QStringLiteral("hi"), false, t}));

        const VelmoraChatMessage c = a.copyWith(QStringLiteral("more"));
        QCOMPARE(c.text, QStringLiteral("more"));
        QCOMPARE(c.id, a.id);
        // Compared on its own, because == ignores the timestamp and would not notice a changed
        // one.
        QCOMPARE(c.timestamp, a.timestamp);
        // nullopt means that the text is kept, not cleared.
        QCOMPARE(a.copyWith(std::nullopt).text, QStringLiteral("hi"));
    }
};

QTEST_MAIN(RoomFailureTest)
#include "room_failure_test.moc"
