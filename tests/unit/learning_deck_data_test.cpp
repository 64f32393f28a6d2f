#include "base/bounded_json.h"
#include "core/design/zq_typography.h"
#include "widgets/learning/learning_json.h"
#include "widgets/learning/rich_spans.h"
#include "widgets/learning/slide_blocks.h"
#include "widgets/learning/slide_deck_data.h"

#include <QTest>

using learning::Json;

namespace {

// A run written as "text|b|i|ar": bold when the weight is 700, italic,
// Arabic style.
QString describeRun(const RichRun &run, const ZQTextStyle &arabic)
{
    QString out = run.text;
    if (run.style.weight == 700)
        out += QStringLiteral("|b");
    if (run.italic)
        out += QStringLiteral("|i");
    if (run.style.family == arabic.family)
        out += QStringLiteral("|ar");
    return out;
}

QStringList describeRuns(const QString &text)
{
    const ZQTextStyle body = ZQTypography::body().withSize(18).withHeight(1.65);
    const ZQTextStyle arabic = ZQTypography::arabicReading().withSize(22).withHeight(1.9);
    QStringList out;
    for (const RichRun &run : richSpans(text, body, arabic))
        out << describeRun(run, arabic);
    return out;
}

// A value nested `levels` arrays deep.
QByteArray nested(int levels)
{
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

QByteArray deckWith(const QString &slides, const QString &chapters = QStringLiteral("[{\"id\":\"Satu\"},{\"id\":\"Dua\"}]"))
{
    return QStringLiteral("{\"bab\":%1,\"slides\":%2}").arg(chapters, slides).toUtf8();
}

} // namespace

class LearningDeckDataTest : public QObject {
    Q_OBJECT
private slots:
    // ---- styled runs --------------------------------------------------------

    void richSpansReadEmphasisAndArabic_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("plain") << "Satu dua" << QStringList{"Satu dua"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("bold italic") << "a ***kata*** b" << QStringList{"a ", "kata|b|i", " b"};
        QTest::newRow("bold") << "**Islam**, Iman" << QStringList{"Islam|b", ", Iman"};
        QTest::newRow("italic") << "sebuah *kabar*." << QStringList{"sebuah ", "kabar|i", "."};
        QTest::newRow("italic inside bold") << "**satu *dua* tiga**"
                                            << QStringList{"satu |b", "dua|b|i", " tiga|b"};
        QTest::newRow("lone asterisk stays") << "5 * 3 = 15" << QStringList{"5 * 3 = 15"};
        QTest::newRow("Arabic phrase") << "The word «دِينَكُمْ» here"
                                       << QStringList{"The word ", "«دِينَكُمْ»|ar", " here"};
        QTest::newRow("Arabic keeps bold, never italic")
            << "**bold الدين** and *ital الدين*"
            << QStringList{"bold |b", "الدين|b|ar", " and ", "ital |i", "الدين|ar"};
        QTest::newRow("Arabic words joined by spaces and commas")
            << "x الإسلام، الإيمان y" << QStringList{"x ", "الإسلام، الإيمان|ar", " y"};
        QTest::newRow("honorific is Arabic") << "Nabi ﷺ berkata" << QStringList{"Nabi ", "ﷺ|ar", " berkata"};
    }

    void richSpansReadEmphasisAndArabic()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        QCOMPARE(describeRuns(text), runs);
    }

    void anArabicRunTakesTheWeightAroundIt()
    {
        const ZQTextStyle body = ZQTypography::body().withWeight(400);
        const ZQTextStyle arabic = ZQTypography::arabicReading().withWeight(400).withSize(22);
        const QList<RichRun> runs = richSpans(QStringLiteral("**a الدين**"), body, arabic);
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs.at(1).style.weight, std::optional<int>(700));
        QCOMPARE(runs.at(1).style.size, std::optional<double>(22));
        QVERIFY(!runs.at(1).italic);
    }

    // ---- block reading ------------------------------------------------------

    void aFirstWhollyBoldParagraphIsAHeading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("heading"); // "-" for none
        QTest::newRow("first block") << "**Zaman yang riuh**" << 0 << "Zaman yang riuh";
        QTest::newRow("second block") << "**Zaman yang riuh**" << 1 << "-";
        QTest::newRow("two bold phrases") << "**satu** dan **dua**" << 0 << "-";
        QTest::newRow("too short") << "***" << 0 << "-";
        QTest::newRow("not closed") << "**Judul" << 0 << "-";
        QTest::newRow("italic inside") << "***Judul***" << 0 << "*Judul*";
    }

    void aFirstWhollyBoldParagraphIsAHeading()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, heading);
        const std::optional<QString> found = learning::headingOf(text, position);
        QCOMPARE(found.value_or(QStringLiteral("-")), heading);
    }

    void aBlockIsTheFirstKeyPresent_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("kind");
        QTest::newRow("paragraph") << R"({"p":"x","ar":"y"})" << int(learning::BlockKind::Paragraph);
        QTest::newRow("null paragraph falls through") << R"({"p":null,"cap":"y"})" << int(learning::BlockKind::Caption);
        QTest::newRow("lines before a list") << R"({"ul":["a"],"lines":["b"]})" << int(learning::BlockKind::Lines);
        QTest::newRow("numbered list") << R"({"ol":["a"]})" << int(learning::BlockKind::List);
        QTest::newRow("quote") << R"({"ar":"نص"})" << int(learning::BlockKind::Arabic);
        QTest::newRow("table") << R"({"table":{"head":[],"rows":[]}})" << int(learning::BlockKind::Table);
        QTest::newRow("trio") << R"({"trio":[]})" << int(learning::BlockKind::Trio);
        QTest::newRow("unknown") << R"({"img":"x"})" << int(learning::BlockKind::None);
        QTest::newRow("not an object") << R"("p")" << int(learning::BlockKind::None);
    }

    void aBlockIsTheFirstKeyPresent()
    {
        QFETCH(QString, block);
        QFETCH(int, kind);
        QCOMPARE(int(learning::blockKind(Json::parse(block.toStdString()))), kind);
    }

    void listsTakeTheirItemsFromTheKeyThatNumbersThem()
    {
        const Json both = Json::parse(R"({"ul":["a"],"ol":["x","y"]})");
        QVERIFY(learning::listIsNumbered(both));
        QCOMPARE(learning::listItems(both), (QStringList{"x", "y"}));
        QCOMPARE(learning::listMarker(3, false), QStringLiteral("3."));
        QCOMPARE(learning::listMarker(3, true), QStringLiteral("3"));
    }

    void aRaggedTableRowIsPaddedOrCut()
    {
        const Json table = Json::parse(R"({"head":["A","B","C"],"rows":[["1"],["1","2","3","4"],["1",2,"3"],"x"]})");
        const QList<QStringList> rows = learning::tableRows(table);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), (QStringList{"1", "", ""}));
        QCOMPARE(rows.at(1), (QStringList{"1", "2", "3"}));
        QCOMPARE(rows.at(2), (QStringList{"1", "", "3"}));
        QCOMPARE(rows.at(3), (QStringList{"", "", ""}));
    }

    void positionsHaveAtLeastTwoDigits_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "01";
        QTest::newRow("9") << 9 << "09";
        QTest::newRow("10") << 10 << "10";
        QTest::newRow("12") << 12 << "12";
        QTest::newRow("100") << 100 << "100";
    }

    void positionsHaveAtLeastTwoDigits()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(learning::twoDigitNumber(n), text);
    }

    // ---- localized texts and overrides --------------------------------------

    void aLocalizedTextFallsBackToIndonesian_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("own") << R"({"id":"Satu","en":"One","ar":"واحد"})" << "en" << "One";
        QTest::newRow("absent") << R"({"id":"Satu","ar":"واحد"})" << "en" << "Satu";
        QTest::newRow("not a text") << R"({"id":"Satu","en":7})" << "en" << "Satu";
        QTest::newRow("arabic") << R"({"id":"Satu","ar":"واحد"})" << "ar" << "واحد";
        QTest::newRow("plain text") << R"("Satu")" << "ar" << "Satu";
        QTest::newRow("nothing") << R"(null)" << "id" << "";
    }

    void aLocalizedTextFallsBackToIndonesian()
    {
        QFETCH(QString, value);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QCOMPARE(learning::localized(Json::parse(value.toStdString()), language), text);
    }

    void languageOverridesReplaceWholeKeys()
    {
        const Json slide = Json::parse(
            R"({"bab":0,"scene":"m01","blocks":[{"p":"a"},{"p":"b"}],"i18n":{"en":{"blocks":[{"p":"c"}]},"ar":"odd"}})");
        const Json en = learning::resolvedSlide(slide, QStringLiteral("en"));
        QCOMPARE(en["blocks"].size(), size_t(1));
        QCOMPARE(learning::text(en["blocks"][0]["p"]), QStringLiteral("c"));
        QCOMPARE(learning::text(en["scene"]), QStringLiteral("m01"));
        // No entry, or one that is not an object: the slide as written.
        QVERIFY(learning::resolvedSlide(slide, QStringLiteral("id")) == slide);
        QVERIFY(learning::resolvedSlide(slide, QStringLiteral("ar")) == slide);
    }

    // ---- the deck file ------------------------------------------------------

    void theDeckFileIsCheckedBeforeAnythingShows_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("slides"); // -1: refused
        QTest::newRow("good") << deckWith(R"([{"bab":0,"scene":"m01"},{"bab":1,"scene":"m02"}])") << 2;
        QTest::newRow("no slides") << deckWith("[]") << -1;
        QTest::newRow("a slide that is not an object") << deckWith(R"([{"bab":0},"x"])") << -1;
        QTest::newRow("a chapter past the end") << deckWith(R"([{"bab":2}])") << -1;
        QTest::newRow("a negative chapter") << deckWith(R"([{"bab":-1}])") << -1;
        QTest::newRow("a chapter that is not an integer") << deckWith(R"([{"bab":1.0}])") << -1;
        QTest::newRow("no chapter") << deckWith(R"([{"scene":"m01"}])") << -1;
        QTest::newRow("chapters not an array") << deckWith(R"([{"bab":0}])", R"({"id":"x"})") << -1;
        QTest::newRow("slides not an array") << QByteArray(R"({"bab":[{"id":"x"}],"slides":{}})") << -1;
        QTest::newRow("top level array") << QByteArray("[]") << -1;
        QTest::newRow("not JSON") << QByteArray("{\"bab\":") << -1;
        QTest::newRow("empty file") << QByteArray() << -1;
        QTest::newRow("a slide nested modestly") << deckWith(QString::fromLatin1("[{\"bab\":0,\"x\":" + nested(20) + "}]")) << 1;
        // Copying the slides recursed once per level and overflowed the stack.
        QTest::newRow("a slide nested 100000 deep")
            << deckWith(QString::fromLatin1("[{\"bab\":0,\"x\":" + nested(100000) + "}]")) << -1;
    }

    void aDataFileIsOneObjectOfBoundedDepth_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("read");
        QTest::newRow("object") << QByteArray(R"({"head":{"title":{"id":"Judul"}}})") << true;
        QTest::newRow("nested to the limit") << QByteArray("{\"a\":" + nested(zq::kMaxJsonDepth - 1) + "}") << true;
        QTest::newRow("one level past the limit") << QByteArray("{\"a\":" + nested(zq::kMaxJsonDepth) + "}") << false;
        QTest::newRow("100000 deep") << QByteArray("{\"a\":" + nested(100000) + "}") << false;
        QTest::newRow("array") << QByteArray(R"([{"head":1}])") << false;
        QTest::newRow("two documents") << QByteArray("{} {}") << false;
        QTest::newRow("cut short") << QByteArray(R"({"head":{)") << false;
    }

    void aDataFileIsOneObjectOfBoundedDepth()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, read);
        const Json doc = learning::parseObject(file);
        QCOMPARE(doc.is_object(), read);
        QCOMPARE(doc.is_null(), !read);
        if (read)
            QVERIFY(doc == Json::parse(file.toStdString()));
    }

    void theDeckFileIsCheckedBeforeAnythingShows()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, slides);
        QString why;
        const std::optional<learning::SlideDeck> deck = learning::SlideDeck::parse(file, &why);
        QCOMPARE(deck ? deck->count() : -1, slides);
        QCOMPARE(why.isEmpty(), slides >= 0);
    }

    void chapterFillsFollowTheSlideShown_data()
    {
        QTest::addColumn<QList<int>>("chapters");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<double>>("fills");
        const QList<int> twoThreeOne{0, 0, 1, 1, 1, 2};
        QTest::newRow("first slide") << twoThreeOne << 0 << QList<double>{0.5, 0, 0};
        QTest::newRow("end of the first chapter") << twoThreeOne << 1 << QList<double>{1, 0, 0};
        QTest::newRow("second of chapter 1") << twoThreeOne << 3 << QList<double>{1, 2.0 / 3, 0};
        QTest::newRow("last slide") << twoThreeOne << 5 << QList<double>{1, 1, 1};
        QTest::newRow("chapters before are full, with or without slides") << QList<int>{0, 2} << 1 << QList<double>{1, 1, 1};
    }

    void chapterFillsFollowTheSlideShown()
    {
        QFETCH(QList<int>, chapters);
        QFETCH(int, index);
        QFETCH(QList<double>, fills);
        const std::vector<double> got = learning::chapterFills(chapters, index, int(fills.size()));
        QCOMPARE(QList<double>(got.begin(), got.end()), fills);
    }

    void theCounterReadsInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("id") << "id" << 2 << 12 << "3 / 12";
        QTest::newRow("en") << "en" << 0 << 1 << "1 / 1";
        QTest::newRow("ar") << "ar" << 2 << 12 << QStringLiteral("٣ من ١٢");
        QTest::newRow("ar last") << "ar" << 31 << 32 << QStringLiteral("٣٢ من ٣٢");
    }

    void theCounterReadsInTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(learning::slideCounter(index, count, language), text);
    }
};

QTEST_MAIN(LearningDeckDataTest)
#include "learning_deck_data_test.moc"
