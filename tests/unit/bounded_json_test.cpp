/*
 * Fixes the nesting limit of the bounded JSON reader at 64 levels and checks the string scanning
 * that a correct count depends on. Each depth row goes to both parseBoundedJson() and
 * withinJsonDepth(), which must give the same verdict, also for text that is not JSON. The string
 * rows call jsonStringEnd() directly, and a fixture with at least 100000 opening brackets tries
 * both overloads of the parser.
 */
#include "test_paths.h"
#include "base/bounded_json.h"

#include <QFile>
#include <QTest>

// Nesting is counted while the text is read: a document deeper than the
// limit never becomes a value that copying or printing could recurse into.
class BoundedJsonTest : public QObject {
    Q_OBJECT

    static QByteArray nested(int depth, const char *open, const char *close, const QByteArray &inner = {})
    {
        return QByteArray(open).repeated(depth) + inner + QByteArray(close).repeated(depth);
    }

private slots:
    void depthIsLimited_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("arrays at the limit") << nested(64, "[", "]") << true;
        QTest::newRow("arrays past the limit") << nested(65, "[", "]") << false;
        // The inner {} is a level of its own, so 63 wrappers reach 64 and the 64 wrappers of the
        // next row reach 65.
        QTest::newRow("objects at the limit") << nested(63, "{\"a\":", "}", "{}") << true;
        QTest::newRow("objects past the limit") << nested(64, "{\"a\":", "}", "{}") << false;
        QTest::newRow("mixed past the limit") << nested(33, "[{\"k\":", "}]") << false;
        QTest::newRow("deep inside a record") << "{\"name\":" + nested(100, "[", "]") + ",\"email\":\"a@b.c\"}" << false;
        // Brackets inside a string are text, so the depth here is 1.
        QTest::newRow("brackets inside a string") << QByteArray("[\"") + QByteArray(500, '[') + "\"]" << true;
        // A closing bracket gives its level back: 5001 arrays side by side never go deeper than 2.
        QTest::newRow("many shallow members") << "[" + QByteArray("[1],").repeated(5000) + "[2]]" << true;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
        QTest::newRow("unclosed") << QByteArray("[[1]") << false;
        QTest::newRow("text after the document") << QByteArray("{} {}") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("a scalar") << QByteArray("42") << true;
        QTest::newRow("escaped quotes and brackets in strings") << QByteArray("[{\"a\":\"\\\"]]]}\",\"b\":\"\\\\\"},[\"[[\",{\"c\":\"\\\\\\\"\"}]]") << true;
        // A counter that could fall below zero would stand at -100 after the stray brackets and
        // peak at 20, letting the 120 levels through.
        QTest::newRow("deep after stray closing brackets") << QByteArray(100, ']') + nested(120, "[", "]") << false;
        // The text ends on the backslash, so the scan has no escaped character to skip and must
        // not step past the end.
        QTest::newRow("a string left open") << QByteArray("[\"abc\\") << false;
    }
    void depthIsLimited()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        const nlohmann::ordered_json value = zq::parseBoundedJson(text);
        QCOMPARE(bool(!value.is_discarded()), read);
        // The depth check has to agree with the parser, so callers can use it without building a
        // value.
        QCOMPARE(zq::withinJsonDepth(std::string_view(text.constData(), std::size_t(text.size()))), read);
        if (read) // what is read is the whole document, as the plain parser reads it
            QVERIFY(value == nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size()));
    }

    // Where a string closes: escaped quotes and runs of backslashes of
    // either parity, an empty string, and strings that never close.
    void stringEnds_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The index of the closing quote, counted from the start of the text, with -1 for a string
        // that never closes.
        QTest::addColumn<int>("end");
        QTest::newRow("plain") << QByteArray("\"abc\",1") << 4;
        QTest::newRow("empty") << QByteArray("\"\",1") << 1;
        QTest::newRow("escaped quote") << QByteArray("\"a\\\"b\",1") << 5;
        QTest::newRow("escaped backslash before the quote") << QByteArray("\"a\\\\\",1") << 4;
        // An odd run of backslashes escapes the quote after it, an even run does not. Here the
        // third backslash escapes the quote at index 4, so the string ends at 6; in the next row
        // four backslashes form two pairs and the quote at 5 closes it.
        QTest::newRow("three backslashes then a quote") << QByteArray("\"\\\\\\\"x\",1") << 6;
        QTest::newRow("four backslashes then a quote") << QByteArray("\"\\\\\\\\\",1") << 5;
        QTest::newRow("escaped quote right after the opening one") << QByteArray("\"\\\"\",1") << 3;
        QTest::newRow("never closes") << QByteArray("\"abc") << -1;
        QTest::newRow("last quote escaped") << QByteArray("\"abc\\\"") << -1;
        QTest::newRow("ends on a backslash") << QByteArray("\"abc\\") << -1;
    }
    void stringEnds()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, end);
        // The second argument is the position of the opening quote.
        const std::size_t found = zq::jsonStringEnd(std::string_view(text.constData(), std::size_t(text.size())), 0);
        QCOMPARE(found == std::string_view::npos ? -1 : int(found), end);
    }

    // Running out of stack would end the whole process instead of failing a comparison, so
    // reaching the last line is part of the result.
    void theDeepFixtureIsRefusedWithoutExhaustingTheStack()
    {
        QFile file(TestPaths::fixture(QStringLiteral("json/deep_nesting.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Makes sure the fixture is really deep; a shallow but broken file would also be refused
        // and prove nothing.
        QVERIFY(text.count('[') >= 100000);
        QVERIFY(zq::parseBoundedJson(text).is_discarded());
        QVERIFY(zq::parseBoundedJson(QString::fromUtf8(text)).is_discarded());
    }
};

QTEST_MAIN(BoundedJsonTest)
#include "bounded_json_test.moc"
