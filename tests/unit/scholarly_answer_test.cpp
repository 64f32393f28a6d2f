/*
 * Checks a widget that turns Markdown text into a column of read-only document blocks, one per
 * display block, with its own reading direction, fonts and colours. The slots follow a text from
 * the split into blocks, through the document's formats, to the geometry on screen and the heights
 * a layout is given. Two helpers set the stage: AnswerPage puts an answer into a scrolling page,
 * and FirstScreen changes a class-wide setting for how much is made at once. Long answers and
 * resizes are finished over later turns of the event loop, so geometry is read after the window is
 * exposed and often with QTRY checks. A change of text makes new blocks, so block pointers have to
 * be fetched after it.
 */
#include "core/answer_direction.h"
#include "core/app_config.h"
#include "core/design/zq_colors.h"
#include "layout_check.h"
#include "test_environment.h"
#include "widgets/scholarly_answer.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QVBoxLayout>

namespace {

// Two different greys, so that a check can tell which of the two colours a piece of text was
// given.
const QColor kInk(0x11, 0x11, 0x11);
const QColor kMuted(0x66, 0x66, 0x66);

// The colour and font of the first character of the first block holding `text`.
QTextCharFormat formatOf(const QTextDocument *document, const QString &text)
{
    // A fragment is a run of one single format, so the words looked for must lie within one: a
    // phrase that starts bold and goes on plain is not found. No match gives a default format, not
    // an error.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
        }
    }
    return {};
}

bool hasImage(const QTextDocument *document)
{
    // An inline image is a fragment of its own with an image format, so looking at the formats
    // finds one that the plain text would hardly show.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return true;
        }
    }
    return false;
}


// A long study note: headings, prose, Arabic passages, lists, quotes and a
// table, repeated as chapters.
QString longAnswer(int chapters)
{
    QString text;
    // The chapters differ only in the number in their heading. That number is what gives away
    // chapters that end up in the wrong order.
    for (int i = 1; i <= chapters; ++i) {
        text += QStringLiteral("## Bab %1: air yang sah untuk bersuci\n\n"
                               "Menurut **Matan Abi Syuja'**, air yang boleh dipakai untuk bersuci ada tujuh macam; "
                               "semuanya suci dan menyucikan selama sifat aslinya tidak berubah.\n\n"
                               "المياه التي يجوز التطهير بها سبع مياه: ماء السماء، وماء البحر، وماء النهر، وماء البئر، "
                               "وماء العين، وماء الثلج، وماء البرد.\n\n"
                               "- Air hujan, air laut dan air sungai\n- Air sumur dan air mata air\n\n"
                               "> Penjelasannya ada dalam *Fathul Qarib* karya Ibnu Qasim al-Ghazzi.\n\n"
                               "| Asal air | Hukum |\n|---|---|\n| Langit | suci menyucikan |\n\n")
                    .arg(i);
    }
    return text;
}

// The answer in a scrolling page of its own, as the reader shows it: full
// width, the room left below it.
struct AnswerPage {
    QScrollArea page;
    ScholarlyAnswer *answer;
    AnswerPage(const QString &text, QSize size)
    {
        // Created without a parent: the page takes ownership through setWidget, and the answer
        // gets the content widget as its parent through the layout. Destroying the page therefore
        // destroys the answer, and the raw pointer must not be used after that.
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        answer = new ScholarlyAnswer(text, kInk, kMuted);
        column->addWidget(answer);
        // Takes the spare height, so the answer isn't stretched to fill a tall page and its height
        // says what it really needs.
        column->addStretch(1);
        page.setFrameShape(QFrame::NoFrame);
        // With no frame and no vertical bar the viewport is exactly as wide as the page, so a page
        // 420 wide gives blocks 420 wide. A bar that came and went with the length of the text
        // would change the widths in the middle of a test.
        page.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page.setWidget(content);
        page.setWidgetResizable(true);
        page.resize(size);
        // Showing only starts the work. The constructor runs no event loop, so callers still have
        // to wait before they read any geometry.
        page.show();
    }
};

// Restores the share of blocks made at once.
struct FirstScreen {
    // The setting belongs to the class and not to one answer. It has to be in place before the
    // answer it is meant for is constructed, and two of these objects must not overlap, since the
    // first to end would reset it for both.
    explicit FirstScreen(int px) { ScholarlyAnswer::setFirstScreenPxForTests(px); }
    // Zero brings back the normal behaviour, also after a failed check has returned early.
    ~FirstScreen() { ScholarlyAnswer::setFirstScreenPxForTests(0); }
};
} // namespace

class ScholarlyAnswerTest : public QObject {
    Q_OBJECT

private slots:
    void everyBlockTakesItsOwnDirection()
    {
        TestEnvironment env;
        ScholarlyAnswer answer(QStringLiteral("Menurut Matan Abi Syuja', air ada tujuh macam.\n\n"
                                              "المياه التي يجوز التطهير بها سبع مياه\n\n"
                                              "Kitab المجموع شرح المهذب menjelaskannya.\n\n"
                                              "```\nالمياه سبع\n```\n\n   \n"),
                               kInk, kMuted);
        const QList<ScholarlyAnswerBlock *> blocks = answer.blocks();
        // The text has five parts, but the last is nothing but spaces and makes no block.
        QCOMPARE(blocks.size(), 4);
        // The third is a Latin sentence with an Arabic title in it and stays left to right. The
        // fourth is a code block with Arabic content and runs right to left.
        const QList<Qt::LayoutDirection> directions{Qt::LeftToRight, Qt::RightToLeft, Qt::LeftToRight,
                                                    Qt::RightToLeft};
        for (int i = 0; i < blocks.size(); ++i) {
            // The direction must agree in three places: what the block reports, the layout
            // direction of the widget, and the format of the first paragraph in its document.
            QCOMPARE(blocks[i]->direction(), directions[i]);
            QCOMPARE(blocks[i]->layoutDirection(), directions[i]);
            QCOMPARE(blocks[i]->document()->begin().blockFormat().layoutDirection(), directions[i]);
        }
        // Arabic inside Latin prose is isolated; Arabic blocks and code are left alone.
        QVERIFY(blocks[2]->document()->toPlainText().contains(QChar(0x2067) + QStringLiteral("المجموع شرح المهذب")
                                                               + QChar(0x2069)));
        // U+2067 opens a right-to-left isolate and U+2069 closes it. They keep the Arabic words
        // from reordering the Latin text around them, so a paragraph that is Arabic throughout has
        // no need of them.
        QVERIFY(!blocks[1]->document()->toPlainText().contains(QChar(0x2067)));
        QVERIFY(!blocks[3]->markdown().contains(QChar(0x2067)));
        // Arabic blocks are set in the Arabic reading face at 22 px, the rest at 16 px.
        QCOMPARE(formatOf(blocks[1]->document(), QStringLiteral("المياه")).font().pixelSize(), 22);
        QCOMPARE(formatOf(blocks[0]->document(), QStringLiteral("Menurut")).font().pixelSize(), 16);
        QVERIFY(formatOf(blocks[1]->document(), QStringLiteral("المياه")).font().families().first().contains(
            QStringLiteral("Arabic")));
    }

    void imagesShowTheirTextAndNothingIsLoaded()
    {
        TestEnvironment env;
        ScholarlyAnswer answer(QStringLiteral("Lihat ![Sampul Al-Umm](file:///etc/hostname) dan ![](cover.png) saja."),
                               kInk, kMuted);
        const QTextDocument *document = answer.blocks().first()->document();
        // The first image leaves its description as ordinary text. The second has none and leaves
        // nothing, which is why two spaces meet between the last words.
        QCOMPARE(document->toPlainText(), QStringLiteral("Lihat Sampul Al-Umm dan  saja."));
        // The right text alone would not rule out an image placed beside it, so the formats are
        // searched as well.
        QVERIFY(!hasImage(document));
        // Asked for a resource directly, the document still loads nothing.
        QVERIFY(!document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname"))).isValid());
    }

    // Every paragraph, those of a table's cells and a list included, keeps
    // its shaped glyphs after its layout, so painting the answer again (a
    // window resized around an unchanged column, a scroll) does not shape
    // its text anew.
    void paragraphsKeepTheirShapedGlyphs()
    {
        TestEnvironment env;
        ScholarlyAnswer answer(QStringLiteral("## Syarat wudu\n\n- Islam\n- Tamyiz\n\n> Kutipan dari al-Umm.\n\n"
                                              "| Kitab | Pengarang |\n|---|---|\n| Al-Umm | Al-Syafi'i |\n\nPenutup."),
                               kInk, kMuted);
        int paragraphs = 0;
        bool table = false;
        for (ScholarlyAnswerBlock *block : answer.blocks()) {
            const QTextDocument *document = block->document();
            // Stepping with next() walks through the whole document in one flat sequence, table
            // cells and list items included, so no separate descent into the table is needed.
            for (QTextBlock b = document->begin(); b.isValid(); b = b.next(), ++paragraphs) {
                QVERIFY2(b.layout()->cacheEnabled(), qPrintable(b.text()));
                table = table || b.text() == QLatin1String("Al-Syafi'i");
            }
        }
        // Proves that the walk really reached the cells of the table. Without it the loop could
        // pass while having looked at ordinary paragraphs alone.
        QVERIFY(table);
        // The text holds a heading, two list items, a quote, four cells and a closing line, nine
        // paragraphs in all. The bound lies a little below that and catches a document that came
        // out nearly empty.
        QVERIFY(paragraphs >= 8);
    }

    void linksAndHtmlAreInert()
    {
        TestEnvironment env;
        ScholarlyAnswer answer(QStringLiteral("Baca [kitab ini](https://example.test/x) dan <b>ini</b>."), kInk, kMuted);
        ScholarlyAnswerBlock *block = answer.blocks().first();
        // Links must not react to the mouse or to the keyboard, and the combined mask fails if
        // either flag is set. Selecting text with the mouse has to keep working, so switching off
        // all interaction would not do.
        QVERIFY(!(block->textInteractionFlags() & (Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard)));
        QVERIFY(block->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(block->isReadOnly());
        // The tags appear as typed characters: HTML in an answer is shown as text and not
        // interpreted.
        QVERIFY(block->document()->toPlainText().contains(QStringLiteral("<b>ini</b>")));
    }

    void stylesFollowTheElement()
    {
        TestEnvironment env;
        ScholarlyAnswer answer(QStringLiteral("# Judul\n**tebal** dan *miring*\n\n> kutipan"), kInk, kMuted);
        const QList<ScholarlyAnswerBlock *> blocks = answer.blocks();
        // The heading and the line below it have no blank line between them and share one block.
        // The quote comes after a blank line and gets its own, so its document holds nothing else.
        QCOMPARE(blocks.size(), 2);
        const QTextDocument *document = blocks[0]->document();
        QCOMPARE(formatOf(document, QStringLiteral("Judul")).foreground().color(), kInk);
        QVERIFY(formatOf(document, QStringLiteral("Judul")).font().pixelSize() > 16);
        QCOMPARE(formatOf(document, QStringLiteral("tebal")).font().weight(), QFont::Bold);
        QCOMPARE(formatOf(document, QStringLiteral("tebal")).foreground().color(), kInk);
        QVERIFY(formatOf(document, QStringLiteral("miring")).font().italic());
        QCOMPARE(formatOf(blocks[1]->document(), QStringLiteral("kutipan")).foreground().color(), kMuted);
        // The quote's panel: its text with 16 px around it, the full width.
        answer.resize(300, 600);
        answer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&answer));
        // The width arrives with the layout, which may take another turn after the window is
        // exposed. The panel below is measured against it.
        QTRY_COMPARE(blocks[1]->width(), 300);
        const QList<QRectF> panels = blocks[1]->quotePanels();
        QCOMPARE(panels.size(), 1);
        QCOMPARE(panels[0].top(), 0.0);
        QCOMPARE(panels[0].width(), 300.0);
        // The quote is the whole content of this block, so its panel has to be as high as the
        // document, give or take rounding.
        QVERIFY(qAbs(panels[0].height() - blocks[1]->document()->size().height()) < 1);
        const QTextLayout *quoteText = blocks[1]->document()->begin().layout();
        // The 16 px above the text come from where the paragraph is placed, those on the left from
        // its margin, so the two are read from different sources.
        QCOMPARE(quoteText->position(), QPointF(0, 16));
        QCOMPARE(blocks[1]->document()->begin().blockFormat().leftMargin(), 16.0);
        // A soft line break is a space, not a new line.
        ScholarlyAnswer soft(QStringLiteral("satu\ndua"), kInk, kMuted);
        // The two words stand on neighbouring source lines without a blank line between them, so
        // they must come out as one paragraph.
        QCOMPARE(soft.blocks().first()->document()->toPlainText(), QStringLiteral("satu dua"));
    }

    void aQuoteInsideABlockKeepsAGapToTheTextAround()
    {
        TestEnvironment env;
        ScholarlyAnswer answer(QStringLiteral("Pengantar\n> kutipan pertama\n> > kutipan kedua\nlanjutan kutipan"), kInk,
                               kMuted);
        // No blank line separates the four source lines, so they form one block. The last has no
        // quote mark of its own but continues the quote above it, as Markdown allows.
        ScholarlyAnswerBlock *block = answer.blocks().first();
        answer.resize(300, 600);
        answer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&answer));
        const QList<QRectF> panels = block->quotePanels();
        QCOMPARE(panels.size(), 1); // one panel for the nested run
        const QTextBlock intro = block->document()->begin();
        const QTextLine line = intro.layout()->lineAt(0);
        // The bottom of the intro's text is the paragraph's position plus the line's offset in it
        // plus the line's height. The panel has to begin 8 px below that, with up to a pixel
        // allowed for rounding.
        QVERIFY(qAbs(panels[0].top() - (intro.layout()->position().y() + line.y() + line.height() + 8)) < 1);
        // Reaching the bottom of the document means that the continuation line without a quote
        // mark is inside the panel too.
        QVERIFY(qAbs(panels[0].bottom() - block->document()->size().height()) < 1);
    }

    void listMarkersSitOnTheFirstBaselineBeforeTheText()
    {
        TestEnvironment env;
        ScholarlyAnswer answer(QStringLiteral("1. satu\n2. dua\n\n- البند الأول\n- البند الثاني"), kInk, kMuted);
        answer.resize(400, 600);
        answer.show();
        // Markers and lines get their positions from the layout, so nothing is read until the
        // window has been exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&answer));
        const QList<ScholarlyAnswerBlock *> blocks = answer.blocks();
        QCOMPARE(blocks.size(), 2);

        const QList<ScholarlyAnswerBlock::ListMarker> numbers = blocks[0]->listMarkers();
        QCOMPARE(numbers.size(), 2);
        QCOMPARE(numbers[1].text, QStringLiteral("2."));
        // A marker is either text or a drawn shape: numbers fill the text and leave the shape
        // empty, while bullets have a shape.
        QVERIFY(numbers[1].shape.isEmpty());
        const QTextBlock second = blocks[0]->document()->begin().next();
        const QTextLine line = second.layout()->lineAt(0);
        // The baseline in document coordinates: the paragraph's top, plus the line's offset in it,
        // plus the ascent. The number has to sit on it exactly, or it would look shifted against
        // its item.
        QCOMPARE(numbers[1].origin.y(), second.layout()->position().y() + line.y() + line.ascent());
        QVERIFY(numbers[1].origin.x() < second.layout()->position().x() + line.naturalTextRect().left());
        QCOMPARE(numbers[1].color, kInk);

        const QList<ScholarlyAnswerBlock::ListMarker> bullets = blocks[1]->listMarkers();
        QCOMPARE(bullets.size(), 2);
        const QTextBlock first = blocks[1]->document()->begin();
        // naturalTextRect covers just the part of the line that has text, where the line's full
        // rectangle would span the whole width and leave no room to be right of. It is relative to
        // the paragraph, so the paragraph's position is added.
        const QRectF text = first.layout()->lineAt(0).naturalTextRect().translated(first.layout()->position());
        QVERIFY(!bullets[0].shape.isEmpty());
        QVERIFY(bullets[0].shape.left() > text.right()); // right to left: the bullet is on the right
        QVERIFY(bullets[0].shape.width() < 8);           // not the reading face's outsized bullet
        // The renderer draws no marker of its own.
        QCOMPARE(first.textList()->format().style(), QTextListFormat::ListStyleUndefined);
    }

    void eachBlockTakesOnlyTheHeightItNeeds()
    {
        TestEnvironment env;
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        auto *answer = new ScholarlyAnswer(
            QStringLiteral("Air yang boleh dipakai bersuci ada tujuh: air hujan, air laut, air sungai, air sumur, "
                           "air mata air, air salju dan air embun beku.\n\nالمياه التي يجوز التطهير بها سبع مياه"),
            kInk, kMuted);
        column->addWidget(answer);
        column->addStretch(1);
        page.resize(280, 1200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Waits until the layout has given the answer its own height. Before that it could still
        // have the height of the page.
        QTRY_VERIFY(answer->height() < 1200);

        int expected = 0;
        for (ScholarlyAnswerBlock *block : answer->blocks()) {
            QCOMPARE(block->height(), block->heightForWidth(block->width()));
            // The widget may be no lower than its document, or the last line would be cut off.
            QVERIFY(block->heightForWidth(block->width()) >= block->document()->documentLayout()->documentSize().height());
            // The spacing is added for every block, the last one included, so two blocks count it
            // twice. A column that spaces only between blocks would come out one spacing short.
            expected += block->height() + ScholarlyAnswer::kBlockSpacing;
        }
        QCOMPARE(answer->height(), expected);
        // Narrower means taller.
        ScholarlyAnswerBlock *first = answer->blocks().first();
        QVERIFY(first->heightForWidth(140) > first->heightForWidth(280));
        // The smallest width a block asks for must stay below that of a narrow page, or it would
        // force the page to grow wider than its window.
        QVERIFY(first->minimumSizeHint().width() <= 240);
    }

    void holdsItsLayoutInEveryLanguage()
    {
        TestEnvironment env;
        // The lambda captures nothing and makes a fresh page under the host it is given, so it can
        // be called again for another language. The text has a heading, mixed and Arabic prose, a
        // quote, a list and a table, so different kinds of block are laid out together.
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) {
            auto *page = new QWidget(host);
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(24, 24, 24, 24);
            column->addWidget(new ScholarlyAnswer(
                QStringLiteral("## Air yang sah untuk bersuci\n\nMenurut **Matan Abi Syuja'**, air ada tujuh macam; "
                               "disebut di awal كتاب الطهارة.\n\n"
                               "المياه التي يجوز التطهير بها سبع مياه: ماء السماء، وماء البحر، وماء النهر، وماء البئر، "
                               "وماء العين، وماء الثلج، وماء البرد.\n\n"
                               "> Penjelasannya ada dalam *Fathul Qarib* karya Ibnu Qasim Al-Ghazzi.\n\n"
                               "- Air hujan\n- Air sumur\n\n| Air | Hukum |\n|---|---|\n| Laut | suci menyucikan |"),
                ZQColors::ink(false), ZQColors::secondaryText(false)));
            column->addStretch(1);
            return page;
        }));
    }

    // A layout may ask a block's height at other widths than the one it
    // gets: each answer is the height of the text laid out at that width,
    // however often and in whatever order it is asked, and the text shown
    // stays laid out at the block's own width.
    void heightsHoldForEveryWidthAsked_data()
    {
        // Four kinds of text that grow in different ways when they are narrowed: prose with an
        // Arabic phrase, Arabic alone, list items and table cells.
        QTest::addColumn<QString>("text");
        QTest::newRow("prose") << QStringLiteral("Menurut **Matan Abi Syuja'**, air yang boleh dipakai untuk bersuci ada "
                                                 "tujuh macam, disebut di awal كتاب الطهارة sebelum bab wudu.");
        QTest::newRow("arabic") << QStringLiteral("المياه التي يجوز التطهير بها سبع مياه: ماء السماء، وماء البحر، وماء "
                                                  "النهر، وماء البئر، وماء العين، وماء الثلج، وماء البرد.");
        QTest::newRow("list") << QStringLiteral("- Suci dari hadas kecil dan besar\n- Menutup aurat\n- Menghadap kiblat");
        QTest::newRow("table") << QStringLiteral("| Air | Hukum |\n|---|---|\n| Laut | suci menyucikan |\n"
                                                 "| Musta'mal | suci, tidak menyucikan |");
    }
    void heightsHoldForEveryWidthAsked()
    {
        QFETCH(QString, text);
        TestEnvironment env;
        // Starts with another text on purpose for the step that follows: a height remembered for
        // the old text must not be given out for the new one.
        AnswerPage shown(QStringLiteral("Pengantar singkat."), {420, 600});
        QVERIFY(QTest::qWaitForWindowExposed(&shown.page));
        // A text change makes new blocks; their heights are the new text's.
        shown.answer->setText(text);
        QCOMPARE(shown.answer->blocks().size(), 1);
        ScholarlyAnswerBlock *block = shown.answer->blocks().first();
        QTRY_COMPARE(block->width(), 420);
        // Measuring starts after the answer has finished its pending work, so a late layout cannot
        // fall between the questions below.
        QTRY_VERIFY(shown.answer->isComplete());
        const Qt::LayoutDirection direction = block->direction();
        // Widths go down and up, come back later, and include the 420 actually shown. A remembered
        // height that was stored under the wrong width, or that depends on the question before it,
        // would differ from the fresh block's.
        for (const int width : {140, 260, 600, 420, 140, 260, 333, 600, 420}) {
            // A block of its own for each width measures it afresh.
            ScholarlyAnswerBlock fresh(block->markdown(), direction, kInk, kMuted);
            // The fresh block gets the same Markdown, direction and colours, so the width is all
            // that could make a difference, and it has not been asked for any other width.
            QCOMPARE(block->heightForWidth(width), fresh.heightForWidth(width));
        }
        QVERIFY(block->heightForWidth(140) > block->heightForWidth(600));
        // Once painted, the shown text is laid out at the block's own width.
        shown.page.grab();
        // Measuring at 140 or 600 must not leave the shown document wrapped at that width.
        QCOMPARE(block->document()->textWidth(), 420.0);
        QCOMPARE(block->height(), block->heightForWidth(420));
    }

    // A long answer makes the views of its first screenful at once and the
    // others over the next turns: in the end every block is there, in
    // order, and the page looks exactly as if all had been made at once.
    void aLongAnswerEndsAsIfMadeAtOnce()
    {
        TestEnvironment env;
        const QString text = longAnswer(12);
        // The reference comes from the same splitter, leaving out blocks of pure white space, for
        // which the widget makes no view either.
        QStringList expected;
        for (const QString &block : answerDisplayBlocks(text)) {
            if (!block.trimmed().isEmpty())
                expected << block;
        }
        // Declared outside the braces because the page has to live to the end of the slot, while
        // the setting it was made with ends at the closing brace.
        std::unique_ptr<AnswerPage> atOnce;
        {
            // A million pixels is far more than twelve chapters need, so no block is put off to a
            // later turn.
            FirstScreen all(1'000'000);
            atOnce = std::make_unique<AnswerPage>(text, QSize(600, 4000));
        }
        QTRY_VERIFY(atOnce->answer->isComplete());
        QCOMPARE(atOnce->answer->blocks().size(), expected.size());

        FirstScreen some(300);
        AnswerPage inTurns(text, QSize(600, 4000));
        // Connected right after construction and before the event loop runs again, so the signal
        // cannot be missed.
        QSignalSpy completed(inTurns.answer, &ScholarlyAnswer::completed);
        // Must stand before any waiting check. Waiting runs the event loop, which would let the
        // remaining blocks be made and leave nothing unfinished to see.
        QVERIFY(inTurns.answer->blocks().size() < expected.size());
        QVERIFY(!inTurns.answer->isComplete());
        QVERIFY(completed.wait(5000));
        QVERIFY(inTurns.answer->isComplete());
        const QList<ScholarlyAnswerBlock *> blocks = inTurns.answer->blocks();
        QCOMPARE(blocks.size(), expected.size());
        // The isolate marks put around Arabic inside Latin text are part of the block's Markdown
        // but not of the split text, so they are taken out before comparing.
        for (int i = 0; i < blocks.size(); ++i)
            QCOMPARE(QString(blocks[i]->markdown()).remove(QChar(0x2067)).remove(QChar(0x2069)), expected[i]);
        // The signal tells that the blocks are all there; their final heights may take further
        // turns, so this check waits for them.
        QTRY_COMPARE(inTurns.answer->height(), atOnce->answer->height());
        const QList<ScholarlyAnswerBlock *> reference = atOnce->answer->blocks();
        for (int i = 0; i < blocks.size(); ++i) {
            // Positions are taken relative to each answer's own page, which makes the two
            // comparable although they are separate windows.
            QCOMPARE(blocks[i]->mapTo(&inTurns.page, QPoint()), reference[i]->mapTo(&atOnce->page, QPoint()));
            QCOMPARE(blocks[i]->size(), reference[i]->size());
        }
        // The strictest check comes last: after count, order, places and sizes agree, the two
        // pages must also be equal pixel for pixel.
        QCOMPARE(inTurns.page.grab().toImage(), atOnce->page.grab().toImage());
    }

    // Blocks below the window keep their old height for a moment after a
    // resize and are laid out again over the next turns; none is left behind.
    void blocksBelowTheWindowCatchUpAfterAResize()
    {
        TestEnvironment env;
        AnswerPage shown(longAnswer(6), {640, 500});
        QVERIFY(QTest::qWaitForWindowExposed(&shown.page));
        QTRY_VERIFY(shown.answer->isComplete());
        // The same block objects are followed through the resize. A change of width lays them out
        // again but does not replace them, unlike a change of text.
        const QList<ScholarlyAnswerBlock *> blocks = shown.answer->blocks();
        // Some lie below the window, once the layout has placed them.
        QTRY_VERIFY(blocks.last()->mapTo(&shown.page, QPoint()).y() > 500);

        shown.page.resize(460, 500);
        // The first block is inside the window and takes the new width soon. It shows that the
        // resize has arrived before the checks on the blocks further down begin.
        QTRY_COMPARE(blocks.first()->width(), 460);
        QTRY_VERIFY(shown.answer->isComplete());
        // Waits until no block reports itself as behind any more, those below the window included,
        // although nothing scrolls them into view.
        QTRY_VERIFY(std::none_of(blocks.cbegin(), blocks.cend(), [](auto *b) { return b->isBehind(); }));
        int expected = 0;
        for (ScholarlyAnswerBlock *block : blocks) {
            ScholarlyAnswerBlock fresh(block->markdown(), block->direction(), kInk, kMuted);
            // A new block measured at 460 gives the height that a correct second layout must
            // reach. A block that kept its height from 640 would differ once its text wraps
            // differently.
            QTRY_COMPARE(block->height(), fresh.heightForWidth(460));
            QCOMPARE(block->width(), 460);
            expected += block->height() + ScholarlyAnswer::kBlockSpacing;
        }
        // The answer as a whole has to follow too: its height is the sum of the new block heights,
        // each with its spacing.
        QTRY_COMPARE(shown.answer->height(), expected);
    }

    void newTextAndColoursRebuildTheBlocks()
    {
        TestEnvironment env;
        ScholarlyAnswer answer(QStringLiteral("satu"), kInk, kMuted);
        answer.setText(QStringLiteral("satu\n\nالثاني"));
        QCOMPARE(answer.blocks().size(), 2);
        // The two colours change places, so text that had the ink colour must now show the muted
        // one. The blocks are fetched again afterwards instead of being kept across the call.
        answer.setColors(kMuted, kInk);
        QCOMPARE(formatOf(answer.blocks().first()->document(), QStringLiteral("satu")).foreground().color(), kMuted);
        // A text of nothing but white space leaves no blocks at all, so callers may not count on a
        // first one being there.
        answer.setText(QStringLiteral("  \n "));
        QVERIFY(answer.blocks().isEmpty());
    }
};

// As the class with Q_OBJECT is defined in this .cpp, its moc output is included below it and not
// compiled on its own.
QTEST_MAIN(ScholarlyAnswerTest)
#include "scholarly_answer_test.moc"
