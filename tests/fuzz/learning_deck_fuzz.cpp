// The introduction deck's file as the slide deck reads it and its slides
// read their parts: the chapters, every slide in each language after its
// overrides, its blocks (paragraphs, lines, lists, tables, trios) and their
// styled runs, the chapter bar's fills and the slide counter.
//
// Properties: nothing throws or faults; a deck it accepts has a slide and
// a chapter for every slide, in range; each chapter fill is within 0..1 and
// the bar has one segment per chapter; a table row has as many cells as its
// head; a styled text's runs hold no more characters than the text.

#include "core/design/zq_typography.h"
#include "fuzz_support.h"
#include "widgets/learning/rich_spans.h"
#include "widgets/learning/slide_blocks.h"
#include "widgets/learning/slide_deck_data.h"

namespace {

using learning::Json;

void checkRuns(const QString &text)
{
    const ZQTextStyle style = ZQTypography::body(Qt::black);
    const ZQTextStyle arabic = ZQTypography::arabicReading(Qt::black);
    const QList<RichRun> runs = richSpans(text, style, arabic);
    FUZZ_CHECK(richPlainText(runs).size() <= text.size(), text);
    FUZZ_CHECK(!text.isEmpty() || runs.isEmpty(), text);
}

void readBlocks(const Json &slide)
{
    const Json &blocks = learning::member(slide, "blocks");
    for (size_t j = 0; j < (blocks.is_array() ? blocks.size() : 0); ++j) {
        const Json &block = blocks[j];
        switch (learning::blockKind(block)) {
        case learning::BlockKind::Paragraph: {
            const QString text = learning::text(learning::member(block, "p"));
            if (const std::optional<QString> heading = learning::headingOf(text, int(j)))
                checkRuns(*heading);
            checkRuns(text);
            break;
        }
        case learning::BlockKind::Lines:
            for (const QString &line : learning::texts(learning::member(block, "lines")))
                checkRuns(line);
            break;
        case learning::BlockKind::List: {
            const QStringList items = learning::listItems(block);
            for (qsizetype i = 0; i < items.size(); ++i) {
                learning::listMarker(int(i) + 1, learning::listIsNumbered(block));
                checkRuns(items.at(i));
            }
            break;
        }
        case learning::BlockKind::Table: {
            const Json &table = learning::member(block, "table");
            const qsizetype columns = learning::texts(learning::member(table, "head")).size();
            for (const QStringList &row : learning::tableRows(table)) {
                FUZZ_CHECK(row.size() == columns, QString::number(row.size()));
                for (const QString &cell : row)
                    checkRuns(cell);
            }
            break;
        }
        case learning::BlockKind::Trio: {
            const Json &trio = learning::member(block, "trio");
            for (size_t i = 0; i < (trio.is_array() ? trio.size() : 0); ++i)
                for (const char *key : {"t", "b", "tag"})
                    learning::text(learning::member(trio[i], key));
            break;
        }
        case learning::BlockKind::Arabic:
        case learning::BlockKind::Caption:
        case learning::BlockKind::None:
            learning::text(learning::member(block, "ar"));
            learning::text(learning::member(block, "cap"));
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::gui);
    QString why;
    const std::optional<learning::SlideDeck> deck = learning::SlideDeck::parse(Fuzz::bytes(data, size), &why);
    if (!deck) {
        FUZZ_CHECK(!why.isEmpty(), QString());
        return 0;
    }
    const int chapters = int(deck->chapters.size());
    FUZZ_CHECK(deck->count() > 0 && deck->count() == int(deck->slides.size()), QString::number(deck->count()));
    for (int i = 0; i < deck->count(); ++i) {
        const int chapter = deck->slideChapters.at(i);
        FUZZ_CHECK(chapter >= 0 && chapter < chapters, QString::number(chapter));
        const std::vector<double> fills = learning::chapterFills(deck->slideChapters, i, chapters);
        FUZZ_CHECK(fills.size() == size_t(chapters), QString::number(fills.size()));
        for (double fill : fills)
            FUZZ_CHECK(fill >= 0.0 && fill <= 1.0, QString::number(fill));
        FUZZ_CHECK(fills[size_t(chapter)] > 0.0, QString::number(chapter));
        for (const char *language : {"id", "en", "ar"}) {
            const QString lang = QString::fromLatin1(language);
            learning::slideCounter(i, deck->count(), lang);
            learning::localized(deck->chapters[size_t(chapter)], lang);
            const Json slide = learning::resolvedSlide(deck->slides[size_t(i)], lang);
            for (const char *key : {"kind", "scene", "lvl", "kicker", "title"})
                learning::text(learning::member(slide, key));
            checkRuns(learning::text(learning::member(slide, "sub")));
            readBlocks(slide);
        }
    }
    return 0;
}
