// Book list cards: the facts a card shows, a catalogue book turned into a
// card, the reading-row arithmetic and the card's geometry.
#include "models/canonical_book_presentation.h"
#include "test_environment.h"
#include "widgets/catalog/book_card_layout.h"
#include "widgets/catalog/book_figures.h"
#include "widgets/catalog/book_identity_card.h"
#include "widgets/catalog/book_reading_rows.h"
#include "widgets/catalog/book_row_item.h"

#include <QTest>
#include <cmath>
#include <limits>

using Fact = BookIdentityCard::Fact;

namespace {
const QString kPages = QString::fromLatin1(BookIdentityCard::kPagesIcon);
const QString kVolumes = QString::fromLatin1(BookIdentityCard::kVolumesIcon);

// The first three parameters match the columns of rowCardFacts_data. Text and count are separate
// because a book may have either, both or neither, and the rows test which one wins.
CanonicalBookPresentation bookWith(std::optional<QString> volumesText, std::optional<qint64> volumesCount,
                                   std::optional<QString> pagesText, std::optional<qint64> death = std::nullopt,
                                   QString author = QStringLiteral("أبو زكريا يحيى بن شرف النووي"))
{
    CanonicalBookPresentation::Fields f;
    f.id = QStringLiteral("7");
    f.title = QStringLiteral("المجموع شرح المهذب");
    f.author = std::move(author);
    f.volumesText = std::move(volumesText);
    f.volumesCount = volumesCount;
    f.pagesText = std::move(pagesText);
    f.deathYearHijri = death;
    return CanonicalBookPresentation(f);
}
} // namespace

// Most tests here check plain values; the two geometry tests at the end compute a BookCardLayout
// directly, without showing a widget.
class BookRowsTest : public QObject {
    Q_OBJECT
private slots:
    void shownFacts_data();
    void shownFacts();
    void indexText_data();
    void indexText();
    void rowCardFacts_data();
    void rowCardFacts();
    void rowCardStripsTheDeathNote();
    void columns_data();
    void columns();
    void rowItems_data();
    void rowItems();
    void cardGeometryFollowsTheDirection();
    void longTitleStopsAtTwoLinesAndFactsWrap();
};

// Each row is tried with the same death label for the year 676, so what varies is whether the
// author line already tells the year and how the facts are matched to icons.
void BookRowsTest::shownFacts_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QStringList>("facts");
    QTest::addColumn<QList<Fact>>("expected");

    // Expected first and with an empty icon name, ahead of the volumes and pages facts.
    const QString death = QStringLiteral("ت ٦٧٦ هـ");
    QTest::newRow("death first, then volumes")
        << QStringLiteral("النووي") << QStringList{QStringLiteral("المجلدات: ٢٣")}
        << QList<Fact>{{QString(), death}, {kVolumes, QStringLiteral("المجلدات: ٢٣")}};
    // The year is already readable in the author line, so a death fact would say it twice. With no
    // other facts the list ends up empty.
    QTest::newRow("an author line with a Western year hides the death fact")
        << QStringLiteral("النووي (676)") << QStringList{} << QList<Fact>{};
    QTest::newRow("an author line with an Arabic-Indic year hides it too")
        << QStringLiteral("النووي ت ٦٧٦") << QStringList{QStringLiteral("الصفحات: ٩٠٠")}
        << QList<Fact>{{kPages, QStringLiteral("الصفحات: ٩٠٠")}};
    // The icon is chosen by how the text begins, not by what it mentions: "٩٠٠ صفحة" speaks of
    // pages but lacks the caption "الصفحات" at its start, so it gets the volumes icon.
    QTest::newRow("free text not starting with the pages caption takes the volumes icon")
        << QStringLiteral("النووي") << QStringList{QStringLiteral("٩٠٠ صفحة"), QStringLiteral("الصفحات: ١٠")}
        << QList<Fact>{{QString(), death}, {kVolumes, QStringLiteral("٩٠٠ صفحة")}, {kPages, QStringLiteral("الصفحات: ١٠")}};
}

void BookRowsTest::shownFacts()
{
    QFETCH(QString, author);
    QFETCH(QStringList, facts);
    QFETCH(QList<Fact>, expected);
    BookIdentityCard card;
    card.author = author;
    card.facts = facts;
    card.deathLabel = QStringLiteral("ت ٦٧٦ هـ");
    QCOMPARE(card.shownFacts(), expected);
}

// Numbers are padded to two digits and written in Arabic-Indic digits: 3 becomes ٠٣, 12 needs no
// padding, and 120 keeps its three digits.
void BookRowsTest::indexText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("3") << 3 << QStringLiteral("٠٣");
    QTest::newRow("12") << 12 << QStringLiteral("١٢");
    QTest::newRow("120") << 120 << QStringLiteral("١٢٠");
}

void BookRowsTest::indexText()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(BookIdentityCard::indexText(index), expected);
}

// Text takes precedence over the count when it holds a value. A purely numeric text gets a caption
// and grouped digits, while a text with words keeps its words and has only its digits converted.
void BookRowsTest::rowCardFacts_data()
{
    using Opt = std::optional<QString>;
    QTest::addColumn<Opt>("volumesText");
    QTest::addColumn<std::optional<qint64>>("volumesCount");
    QTest::addColumn<Opt>("pagesText");
    QTest::addColumn<QStringList>("facts");

    // A typed empty optional, because the values streamed into a row must have exactly the
    // column's type; a bare std::nullopt would not.
    const std::optional<qint64> none;
    QTest::newRow("Arabic-Indic digits") << Opt(QStringLiteral("٣")) << none << Opt() << QStringList{QStringLiteral("المجلدات: ٣")};
    // The count is also 12, yet the fact follows the text and no "المجلدات" caption is added.
    QTest::newRow("free volumes text keeps its words")
        << Opt(QStringLiteral("12 مجلدًا")) << std::optional<qint64>(12) << Opt() << QStringList{QStringLiteral("١٢ مجلدًا")};
    QTest::newRow("no text, count 4") << Opt() << std::optional<qint64>(4) << Opt() << QStringList{QStringLiteral("المجلدات: ٤")};
    // A count of zero is treated like no count, so the card does not claim zero volumes.
    QTest::newRow("no text, count 0") << Opt() << std::optional<qint64>(0) << Opt() << QStringList{};
    // The dash is recognised despite the spaces around it, so the volumes fall back on the count
    // 2. Pages have no count to fall back on and vanish.
    QTest::newRow("a lone dash is no value") << Opt(QStringLiteral(" - ")) << std::optional<qint64>(2) << Opt(QStringLiteral("-"))
                                              << QStringList{QStringLiteral("المجلدات: ٢")};
    // The comma is dropped on reading and the number regrouped on writing: "1,200" is read as 1200
    // and shown as ١٬٢٠٠.
    QTest::newRow("pages with a separator are grouped")
        << Opt() << none << Opt(QStringLiteral("1,200")) << QStringList{QStringLiteral("الصفحات: ١٬٢٠٠")};
    // Separators are removed wherever they stand, even where they are no thousands mark: "1 234،5"
    // is read as 12345 and shown as ١٢٬٣٤٥.
    QTest::newRow("pages with spaces and an Arabic comma")
        << Opt(QStringLiteral("2")) << none << Opt(QStringLiteral("1 234،5"))
        << QStringList{QStringLiteral("المجلدات: ٢"), QStringLiteral("الصفحات: ١٢٬٣٤٥")};
    QTest::newRow("free pages text") << Opt() << none << Opt(QStringLiteral("نحو 400 صفحة")) << QStringList{QStringLiteral("نحو ٤٠٠ صفحة")};
    // After the separators are removed no digit is left, so the text must not turn into a zero or
    // an empty fact.
    QTest::newRow("separators alone say nothing") << Opt() << none << Opt(QStringLiteral(", .")) << QStringList{};
}

void BookRowsTest::rowCardFacts()
{
    QFETCH(std::optional<QString>, volumesText);
    QFETCH(std::optional<qint64>, volumesCount);
    QFETCH(std::optional<QString>, pagesText);
    QFETCH(QStringList, facts);
    QCOMPARE(BookRowItem::card(bookWith(volumesText, volumesCount, pagesText)).facts, facts);
}

// The two steps depend on each other: a year left in the author line would make shownFacts() hide
// the death fact, so stripping the note is what lets the fact appear.
void BookRowsTest::rowCardStripsTheDeathNote()
{
    const BookIdentityCard card =
        BookRowItem::card(bookWith(std::nullopt, std::nullopt, std::nullopt, 676, QStringLiteral("النووي (ت 676 هـ)")));
    QCOMPARE(card.author, QStringLiteral("النووي"));
    QCOMPARE(card.deathLabel, std::optional<QString>(QStringLiteral("ت ٦٧٦ هـ")));
    // A card made from a book alone has no position in a list, so its index stays unset.
    QVERIFY(!card.index);
    // Once the note is gone from the author line, the death shows as a fact.
    QCOMPARE(card.shownFacts().value(0).text, QStringLiteral("ت ٦٧٦ هـ"));
}

// Two columns need both enough width and text that is not too large.
void BookRowsTest::columns_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("expected");
    // The limit is inclusive: 800 already gives two columns, and 799.5 in the next row does not.
    QTest::newRow("exactly 800") << 800.0 << 1.0 << 2;
    QTest::newRow("just below") << 799.5 << 1.0 << 1;
    // 1200 divided by 1.5 is exactly 800, so scaling the width alone would still allow two
    // columns. The expected single column shows that the text size counts in its own right.
    QTest::newRow("large text") << 1200.0 << 1.5 << 1;
    QTest::newRow("text a little larger") << 1200.0 << 1.4 << 2;
    // Comparisons such as less-than are false for NaN, so the outcome depends on how the condition
    // is phrased; an unusable width must end in one column.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0 << 1;
}

void BookRowsTest::columns()
{
    QFETCH(double, width);
    QFETCH(double, scale);
    QFETCH(int, expected);
    QCOMPARE(BookReadingRows::columns(width, scale), expected);
}

// Each row gives the items of one reading row, with -1 for an empty cell, and the total number of
// rows.
void BookRowsTest::rowItems_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<int>("rows");
    // Row 2 starts at item 2 * 2 = 4, the last of five; the next cell would be item 5, which does
    // not exist, hence -1. Five items in twos need three rows, the last one half full.
    QTest::newRow("odd count, last row has an empty cell") << 2 << 2 << 5 << QList<int>{4, -1} << 3;
    QTest::newRow("full row") << 1 << 2 << 5 << QList<int>{2, 3} << 3;
    QTest::newRow("one column") << 4 << 1 << 5 << QList<int>{4} << 5;
    // Row 1 starts at item 1 * 3 = 3 and is full. Seven items in threes round up to three rows.
    QTest::newRow("grid of three") << 1 << 3 << 7 << QList<int>{3, 4, 5} << 3;
    // Even with no items a row keeps one entry per column, so a caller can index the cells without
    // checking the length; the row count of 0 is what says there is nothing to draw.
    QTest::newRow("nothing") << 0 << 2 << 0 << QList<int>{-1, -1} << 0;
}

void BookRowsTest::rowItems()
{
    QFETCH(int, row);
    QFETCH(int, columns);
    QFETCH(int, count);
    QFETCH(QList<int>, items);
    QFETCH(int, rows);
    QCOMPARE(BookReadingRows::rowItems(row, columns, count), items);
    QCOMPARE(BookReadingRows::rowCount(columns, count), rows);
}

void BookRowsTest::cardGeometryFollowsTheDirection()
{
    TestEnvironment env;
    BookIdentityCard card;
    card.title = QStringLiteral("الأم");
    card.author = QStringLiteral("محمد بن إدريس الشافعي");
    card.facts = {QStringLiteral("المجلدات: ١١")};
    card.deathLabel = QStringLiteral("ت ٢٠٤ هـ");
    card.index = 1;
    const int width = 420;
    const BookCardLayout rtl(card, width, Qt::RightToLeft);
    // Same card and same width as above, so any difference between the two layouts comes from the
    // direction alone.
    const BookCardLayout ltr(card, width, Qt::LeftToRight);

    QCOMPARE(rtl.titleDirection(), Qt::RightToLeft);
    // Mirroring must not change how text wraps, so both directions need the same height.
    QCOMPARE(rtl.height(), ltr.height());
    // Right to left: the index stands at the right edge, the title to its left.
    QCOMPARE(rtl.indexRect().right(), double(width - BookCardLayout::kPadding));
    // The half pixel is a tolerance for fractional text measurements.
    QVERIFY(rtl.titleRect().right() <= rtl.indexRect().left() - BookCardLayout::kIndexGap + 0.5);
    // The mirror image of the check above: left to right, the index starts at the left padding.
    QCOMPARE(ltr.indexRect().left(), double(BookCardLayout::kPadding));
    // The chevron closes the facts row at the far side.
    QCOMPARE(rtl.chevronRect().left(), double(BookCardLayout::kPadding));
    QCOMPARE(ltr.chevronRect().right(), double(width - BookCardLayout::kPadding));
    // Facts start at the near side: the death fact first, then the volumes.
    const QList<QRectF> facts = rtl.factRects();
    // One fact was given; the second rectangle belongs to the death label, which the layout counts
    // as a fact.
    QCOMPARE(facts.size(), 2);
    // QRectF::right() is x plus width, without the off-by-one of the integer QRect, so it can be
    // compared directly with the padded edge.
    QCOMPARE(facts.at(0).right(), double(width - BookCardLayout::kPadding));
    // Right to left, each following fact ends one spacing before the left edge of the one ahead of
    // it.
    QCOMPARE(facts.at(1).right(), facts.at(0).left() - BookCardLayout::kFactSpacing);
    // Stacked in order, with the gaps the design asks for.
    QCOMPARE(rtl.authorRect().top(), rtl.titleRect().bottom() + BookCardLayout::kAuthorGap);
    QCOMPARE(facts.at(0).top(), rtl.authorRect().bottom() + BookCardLayout::kFactsGap);
    // The chevron has to stay inside the bottom padding, again with half a pixel to spare.
    QVERIFY(rtl.chevronRect().bottom() <= rtl.height() - BookCardLayout::kPadding + 0.5);
}

void BookRowsTest::longTitleStopsAtTwoLinesAndFactsWrap()
{
    TestEnvironment env;
    BookIdentityCard shortCard;
    shortCard.title = QStringLiteral("الأم");
    shortCard.author = QStringLiteral("الشافعي");
    // Copied before the long values are set, so both cards share the author and differ only in
    // title, facts and death label.
    BookIdentityCard longCard = shortCard;
    longCard.title = QStringLiteral("الحاوي الكبير في فقه مذهب الإمام الشافعي وهو شرح مختصر المزني وفيه مسائل كثيرة "
                                    "من الخلاف العالي بين المذاهب المتبوعة وأدلتها");
    longCard.facts = {QStringLiteral("المجلدات: ١٩"), QStringLiteral("الصفحات: ١٢٬٣٤٥")};
    longCard.deathLabel = QStringLiteral("ت ٤٥٠ هـ");
    // Narrow enough for the long title to need more than the permitted lines and for three facts
    // to need a second row, while the short title still fits on one.
    const int width = 260;
    const BookCardLayout one(shortCard, width, Qt::RightToLeft);
    const BookCardLayout two(longCard, width, Qt::RightToLeft);
    QCOMPARE(one.titleLineCount(), 1);
    // Checked against the layout's own limit, which shows that the long title is cut there and
    // does not simply make the card grow.
    QCOMPARE(two.titleLineCount(), BookCardLayout::kTitleLines);
    QVERIFY(two.height() > one.height());
    // Three facts do not fit one row of a narrow card: the flow wraps.
    const QList<QRectF> facts = two.factRects();
    QCOMPARE(facts.size(), 3);
    // Comparing only the first and last tops proves a wrap without fixing where the break falls,
    // which depends on the font.
    QVERIFY(facts.last().top() > facts.first().top());
    for (const QRectF &fact : facts) {
        // Right to left, the chevron sits at the left edge, so wrapped facts must stop short of
        // the padding plus the chevron's width instead of running beneath it.
        QVERIFY(fact.left() >= BookCardLayout::kPadding + BookCardLayout::kChevron - 0.5);
        QVERIFY(fact.right() <= width - BookCardLayout::kPadding + 0.5);
    }
}

QTEST_MAIN(BookRowsTest)
#include "book_rows_test.moc"
