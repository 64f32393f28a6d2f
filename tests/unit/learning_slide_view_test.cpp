/*
 * Builds slide views from small JSON strings and checks what comes out: the arrangement, the
 * texts, the reveals, the buttons and the tables. place() parses a slide, sizes and shows the view
 * and delivers the pending layout, so a test can read geometry straight after it. Parts are looked
 * up by object name, which makes those names something the checks depend on. The stage carries the
 * language, and with it the direction, the list markers and the overrides used. It also owns the
 * views through its page, so it has to outlive them.
 */
#include "app_stage.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "widgets/learning/rich_text_view.h"
#include "widgets/learning/scene_player_view.h"
#include "widgets/learning/slide_table.h"
#include "widgets/learning/vavezedaze_slide_view.h"
#include "widgets/slide_reveal.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>

using learning::Json;

namespace {

// A slide view on the stage at a size, laid out.
VavezedazeSlideView *place(AppStage &stage, const std::string &slide, QSize size, std::function<void()> onAsk = {},
                           std::function<void()> onPath = {})
{
    // The view becomes a child of the stage's page, which deletes it; callers keep a plain pointer
    // and must not use it after the stage is gone.
    auto *view = new VavezedazeSlideView(Json::parse(slide), false, true, std::move(onAsk), std::move(onPath), stage.page);
    view->resize(size);
    view->show();
    // Layout requests are posted, not handled at once. Delivering them here, for whatever
    // receiver, gives final geometry without running the event loop; other queued events stay
    // queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return view;
}

// The text is read as a property, so widgets of different classes can share a name; one without
// such a property adds an empty string. The order is the one findChildren gives, and callers
// compare it too.
QStringList textsNamed(QWidget *root, const QString &name)
{
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>(name))
        out << w->property("text").toString();
    return out;
}

} // namespace

class LearningSlideViewTest : public QObject {
    Q_OBJECT
private slots:
    // The rows 860 and 859 pin the edge: at 860 text and scene stand side by side, one pixel less
    // stacks them. Width is not enough by itself, as the later rows at 1200 show.
    void theLayoutFollowsTheWidthTheLevelAndTheScene_data()
    {
        QTest::addColumn<QString>("slide");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("side");
        QTest::addColumn<bool>("scene");
        const QString plain = R"({"bab":0,"scene":"m06","blocks":[{"p":"a"}]})";
        QTest::newRow("wide") << plain << 1100 << true << true;
        QTest::newRow("at 860") << plain << 860 << true << true;
        QTest::newRow("just narrower") << plain << 859 << false << true;
        // The text level keeps its scene but stays stacked, even far above the edge.
        QTest::newRow("text level at 1200") << R"({"bab":0,"scene":"m06","lvl":"text","blocks":[{"p":"a"}]})" << 1200
                                            << false << true;
        QTest::newRow("unknown scene") << R"({"bab":0,"scene":"m99","blocks":[{"p":"a"}]})" << 1200 << false << false;
        // A number where the scene's name belongs must act like an unknown name: no scene, a
        // stacked layout and no failure.
        QTest::newRow("scene not a text") << R"({"bab":0,"scene":6,"blocks":[{"p":"a"}]})" << 1200 << false << false;
    }

    // Made in the deck's page view, a slide is arranged for that width from
    // the start: its first resize keeps the parts it was built with.
    void aSlideMadeInItsPageIsArrangedOnce_data()
    {
        // The two widths lie on either side of the 860 edge, so both arrangements are built from
        // scratch.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("side");
        QTest::newRow("wide") << 1280 << true;
        QTest::newRow("narrow") << 800 << false;
    }
    void aSlideMadeInItsPageIsArrangedOnce()
    {
        QFETCH(int, width);
        QFETCH(bool, side);
        AppStage stage(QStringLiteral("id"), {width, 800});
        auto *pages = new QWidget(stage.page);
        pages->setGeometry(0, 0, width, 800);
        pages->show();
        // The view has been given no size yet, and a new child widget starts small in Qt. Being
        // side by side at 1280 right after construction therefore has to come from the parent's
        // width, which is why the parent gets its geometry first.
        auto *view = new VavezedazeSlideView(Json::parse(R"({"bab":0,"scene":"m06","blocks":[{"p":"**Judul**"},{"p":"a"}]})"),
                                             false, true, {}, {}, pages);
        QCOMPARE(view->sideBySide(), side);
        // The holder's address is remembered to notice a rebuild: a second arrangement that put a
        // new widget in the scroll area would fail the comparison after the resize.
        const QWidget *holder = view->scrollArea()->widget();
        QVERIFY(holder);
        view->setGeometry(pages->rect());
        view->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(view->scrollArea()->widget(), holder);
        QCOMPARE(view->sideBySide(), side);
        // The heading has the size of its arrangement.
        auto *heading = view->findChild<RichTextView *>(QStringLiteral("slideHeading"));
        QVERIFY(heading);
        // A heading without runs or without a size gives 0 here, so the test reports a mismatch
        // instead of reading a missing value.
        QCOMPARE(heading->runs().value(0).style.size.value_or(0), side ? 26.0 : 22.0);
    }

    void theLayoutFollowsTheWidthTheLevelAndTheScene()
    {
        QFETCH(QString, slide);
        QFETCH(int, width);
        QFETCH(bool, side);
        QFETCH(bool, scene);
        // The stage is wider than the widest row, 1200, so only the view's own width differs
        // between rows.
        AppStage stage(QStringLiteral("id"), {1300, 900});
        VavezedazeSlideView *view = place(stage, slide.toStdString(), {width, 800});
        QCOMPARE(view->sideBySide(), side);
        QCOMPARE(view->scene() != nullptr, scene);
        // Everything below measures the scene, which is null in the rows that expect none.
        if (!scene)
            return;
        // A widget's position is relative to its parent, so both boxes are mapped into the view
        // before they are compared.
        const QRect sceneBox(view->scene()->mapTo(view, QPoint()), view->scene()->size());
        const QRect textBox(view->textColumn()->mapTo(view, QPoint()), view->textColumn()->size());
        // The scene's height has to follow from the width it was given; a layout that stretched or
        // squeezed it would fail here.
        QCOMPARE(sceneBox.height(), view->scene()->heightForWidth(sceneBox.width()));
        if (side) {
            // Text at the start, then the scene, 5 : 6.
            QVERIFY(textBox.right() < sceneBox.left());
            QVERIFY(textBox.width() <= VavezedazeSlideView::kSideTextMax);
        } else {
            // The scene above the text, within the stacked column.
            QVERIFY(sceneBox.bottom() < textBox.top());
            QVERIFY(sceneBox.width() <= VavezedazeSlideView::kStackedMax);
            QCOMPARE(sceneBox.width(), textBox.width());
        }
    }

    // At 1100 the slide is side by side as in the other languages, and only the stage's language
    // swaps the sides. Comparing left edges is enough, since the columns stand next to each other.
    void rightToLeftTheTextTakesTheRightSide()
    {
        AppStage stage(QStringLiteral("ar"), {1300, 900});
        VavezedazeSlideView *view = place(stage, R"({"bab":0,"scene":"m06","blocks":[{"p":"نص"}]})", {1100, 800});
        // This must hold first: in a stacked layout the two x positions would say nothing about
        // sides.
        QVERIFY(view->sideBySide());
        QVERIFY(view->textColumn()->mapTo(view, QPoint()).x() > view->scene()->mapTo(view, QPoint()).x());
    }

    // Position counts as well as boldness: the second block is identical to the first, yet it
    // stays a paragraph. The third shows that bold marks inside a sentence are taken out of the
    // text.
    void aFirstWhollyBoldParagraphIsTheHeading()
    {
        AppStage stage(QStringLiteral("en"), {1300, 900});
        VavezedazeSlideView *view =
            place(stage, R"({"bab":0,"scene":"m06","blocks":[{"p":"**Title**"},{"p":"**Title**"},{"p":"**a** and **b**"}]})",
                  {1100, 800});
        QCOMPARE(textsNamed(view, QStringLiteral("slideHeading")), QStringList{"Title"});
        QCOMPARE(textsNamed(view, QStringLiteral("slideParagraph")), (QStringList{"Title", "a and b"}));
        // The heading grows with the side-by-side arrangement.
        auto *heading = view->findChild<RichTextView *>(QStringLiteral("slideHeading"));
        QCOMPARE(*heading->runs().first().style.size, 26.0);
        // 700 lies below the 860 edge. The size is read again through the same pointer, so
        // crossing the edge has to restyle this heading, not put another in its place.
        view->resize(700, 800);
        QCOMPARE(*heading->runs().first().style.size, 22.0);
    }

    void numberedListsWriteTheirNumbersPerLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("markers");
        QTest::newRow("id") << "id" << QStringList{"1.", "2.", "3."};
        QTest::newRow("en") << "en" << QStringList{"1.", "2.", "3."};
        // Arabic drops the full stop but keeps the digits 1, 2 and 3.
        QTest::newRow("ar") << "ar" << QStringList{"1", "2", "3"};
    }

    void numberedListsWriteTheirNumbersPerLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, markers);
        AppStage stage(language, {1300, 900});
        VavezedazeSlideView *view =
            place(stage, R"({"bab":0,"scene":"m06","blocks":[{"ol":["a","b","c"]},{"ul":["d"]}]})", {1100, 800});
        QCOMPARE(textsNamed(view, QStringLiteral("slideListMarker")), markers);
        // Three numbered items and one bulleted make four. The marker list above has only three
        // entries, so a bullet must not carry the marker's name.
        QCOMPARE(view->findChildren<QWidget *>(QStringLiteral("slideListItem")).size(), 4);
    }

    void everyTextElementIsRevealedInTurn()
    {
        AppStage stage(QStringLiteral("id"), {1300, 900});
        VavezedazeSlideView *view = place(
            stage,
            R"({"bab":0,"scene":"m06","blocks":[{"p":"a"},{"lines":["b","c"]},{"ul":["d","e"]},{"ar":"نص"},{"cap":"f"},{"table":{"head":["x"],"rows":[["y"]]}},{"trio":[{"t":"t","b":"b","tag":"g"}]},{"img":"none"}]})",
            {1100, 800});
        // p, two lines, two items, quote, caption, table, trio: nine.
        const QList<SlideReveal *> reveals = view->reveals();
        // Eight blocks give nine reveals: lines and list items count singly, a table or trio
        // counts as one, and the image block "none" adds nothing.
        QCOMPARE(reveals.size(), 9);
        // The delay is asked by index and must rise strictly, so no two neighbours appear at the
        // same moment.
        for (int i = 1; i < reveals.size(); ++i)
            QVERIFY(slideDelay(i) > slideDelay(i - 1));
        QVERIFY(view->findChild<QWidget *>(QStringLiteral("slideQuote")));
        // The stage is Indonesian and runs left to right, so the quote has to set its own
        // direction instead of inheriting it.
        QCOMPARE(view->findChild<QWidget *>(QStringLiteral("slideQuote"))->layoutDirection(), Qt::RightToLeft);
    }

    void theEndActionsFollowATitleSlide()
    {
        AppStage stage(QStringLiteral("en"), {1300, 900});
        int asked = 0, path = 0;
        VavezedazeSlideView *view =
            place(stage, R"({"bab":0,"scene":"m01","kind":"title","kicker":"Module","title":"Hello","sub":"*World*","end":true})",
                  {1100, 800}, [&] { ++asked; }, [&] { ++path; });
        QVERIFY(view->isTitle());
        // The capitals are in the text itself: "Module" in the slide is read back as "MODULE".
        QCOMPARE(textsNamed(view, QStringLiteral("slideKicker")), QStringList{"MODULE"});
        QCOMPARE(view->reveals().size(), 4); // kicker, title, sub, actions
        // Both buttons belong to the slide's end, so they come in with the last reveal, after the
        // title's texts.
        QVERIFY(view->reveals().last()->isAncestorOf(view->askButton()));
        QCOMPARE(view->askButton()->text(), QStringLiteral("Start asking"));
        QCOMPARE(view->pathButton()->text(), QStringLiteral("Choose a study path"));
        view->askButton()->click();
        view->pathButton()->click();
        // Exactly one call per click: a button connected twice would count 2.
        QCOMPARE(asked, 1);
        QCOMPARE(path, 1);
    }

    void theLanguageOverridesAreApplied()
    {
        AppStage stage(QStringLiteral("en"), {1300, 900});
        VavezedazeSlideView *view = place(
            stage, R"({"bab":0,"scene":"m06","blocks":[{"p":"Satu"},{"p":"Dua"}],"i18n":{"en":{"blocks":[{"p":"One"}]}}})",
            {1100, 800});
        // The override replaces the whole list of blocks. Merging by position would have left
        // "Dua" as a second paragraph.
        QCOMPARE(textsNamed(view, QStringLiteral("slideParagraph")), QStringList{"One"});
    }

    // The heading row fixes the number of columns at three. The row with one cell is filled up
    // with empty ones, and the row with four loses its last.
    void aRaggedTableKeepsItsGrid()
    {
        AppStage stage(QStringLiteral("id"), {1300, 900});
        VavezedazeSlideView *view = place(
            stage, R"({"bab":0,"scene":"m06","blocks":[{"table":{"head":["A","B","C"],"rows":[["1"],["1","2","3","4"]]}}]})",
            {1100, 800});
        auto *table = view->findChild<SlideTable *>();
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 3);
        // The heading is row 0, so two body rows make three, and cell(1, 2) is the last cell of
        // the short row.
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->cell(1, 2)->text(), QString());
        QCOMPARE(table->cell(2, 2)->text(), QStringLiteral("3"));
        QVERIFY(!table->cell(2, 3));
        // The first column takes one share, the others 1.4 each; right to left they run from the right.
        const auto spans = SlideTable::columnSpans(3, 380, false);
        // Spans are a start and a width. The shares add up to 1 + 1.4 + 1.4 = 3.8, so 380 gives
        // 100 to a share: the first column is 100 wide, the others 140, and the third runs from
        // 240 to 380.
        QCOMPARE(spans.at(0), (std::pair<int, int>{0, 100}));
        QCOMPARE(spans.at(2).first + spans.at(2).second, 380);
        // Mirrored, the first column keeps its width of 100 and starts at 380 - 100 = 280.
        QCOMPARE(SlideTable::columnSpans(3, 380, true).at(0), (std::pair<int, int>{280, 100}));
    }

    // Nearly every part has the wrong type: a list for the overrides, a number for a block, a text
    // for the lines. The scene must still show, and nothing may fail on the way.
    void aSlideThatBreaksTheFormatShowsWhatItCan()
    {
        AppStage stage(QStringLiteral("id"), {1300, 900});
        VavezedazeSlideView *view = place(
            stage, R"({"bab":0,"scene":"m06","i18n":{"id":[]},"blocks":[7,{"p":5},{"lines":"x"},{"table":{"head":"A"}},{"trio":[1,{"t":2}]}]})",
            {600, 800});
        QVERIFY(view->scene());
        // A heading that is not a list gives no columns, yet the table itself is still made.
        QCOMPARE(view->findChild<SlideTable *>()->columnCount(), 0);
        VavezedazeSlideView *title = place(stage, R"({"bab":0,"scene":"m01","kind":"title"})", {600, 800});
        // Even with its texts and end actions left out, a title slide makes two reveals, against
        // four for the full one.
        QCOMPARE(title->reveals().size(), 2);
    }

    void aLineHoldingArabicIsAsTallAsItsArabic()
    {
        AppStage stage(QStringLiteral("en"), {1300, 900});
        const ZQTextStyle body = ZQTypography::body().withSize(18).withHeight(1.65);
        const ZQTextStyle arabic = ZQTypography::arabicReading().withSize(22).withHeight(1.9);
        auto *latin = new RichTextView(richSpans(QStringLiteral("one line"), body, arabic), stage.page);
        auto *mixed = new RichTextView(richSpans(QStringLiteral("one «دِينَكُمْ» line"), body, arabic), stage.page);
        // 18 * 1.65 is 29.7, and a line takes whole pixels, so one Latin line is 30 high.
        QCOMPARE(latin->heightForWidth(400), qCeil(18 * 1.65));
        // 22 * 1.9 is 41.8, so the mixed line needs at least 41. A lower bound is used because the
        // two styles share one line and may add to its height.
        QVERIFY(mixed->heightForWidth(400) >= qFloor(22 * 1.9));
        // Wrapped at words: the narrowest it goes is its longest word.
        auto *words = new RichTextView(richSpans(QStringLiteral("a considerable b"), body, arabic), stage.page);
        QVERIFY(words->minimumSizeHint().width() < words->sizeHint().width());
        // At the width of "considerable" no neighbour fits beside it, so the three words take
        // three lines: 3 * 30 = 90.
        QCOMPARE(words->heightForWidth(words->minimumSizeHint().width()), 3 * qCeil(18 * 1.65));
    }
};

// The test class is declared in a .cpp file, so its generated meta-object code has to be included
// below for the program to link.
QTEST_MAIN(LearningSlideViewTest)
#include "learning_slide_view_test.moc"
