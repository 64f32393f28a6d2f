#include "core/asset_bundle.h"
#include "layout_check.h"
#include "learning_stage.h"
#include "services/zarqelin_catalog_repository.h"
#include "task_outcome.h"
#include "widgets/learning/learning_json.h"
#include "widgets/learning/scene_op.h"
#include "widgets/learning/scene_painter.h"
#include "widgets/learning/scene_player_view.h"
#include "widgets/learning/scenes/scene_library.h"
#include "widgets/learning/slide_blocks.h"
#include "widgets/learning/slide_deck_data.h"
#include "widgets/learning/vavezedaze_slide_view.h"

#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

using learning::Json;

namespace {

const QStringList kLanguages{QStringLiteral("id"), QStringLiteral("en"), QStringLiteral("ar")};

Json shipped(const char *path) { return learning::parseObject(AssetBundle::loadBundled(QString::fromLatin1(path))); }

bool hasArabicLetter(const QString &text)
{
    static const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    return text.contains(arabic);
}

bool hasLatinLetter(const QString &text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return text.contains(latin);
}

// Every text of a value, depth first.
void collectTexts(const Json &value, QStringList &out)
{
    if (value.is_string())
        out << learning::text(value);
    else if (value.is_array() || value.is_object())
        for (const Json &item : value)
            collectTexts(item, out);
}

// Every localized text object of the study path: objects holding "id".
void collectLocalized(const Json &value, QList<Json> &out)
{
    if (value.is_object() && value.contains("id"))
        out << value;
    else if (value.is_array() || value.is_object())
        for (const Json &item : value)
            collectLocalized(item, out);
}

// The whole numbers of a text in order, in Western or Arabic-Indic digits,
// with their grouping marks ("22.500", "22,500", "٢٢٬٥٠٠") read through.
QList<qint64> numbersIn(const QString &text)
{
    QString digits;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool grouping = (c == u'.' || c == u',' || c == QChar(0x066C)) && i > 0 && i + 1 < text.size()
                              && text.at(i - 1).isDigit() && text.at(i + 1).isDigit();
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
        else if (!grouping)
            digits += QLatin1Char(' ');
    }
    QList<qint64> numbers;
    for (const QString &n : digits.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        numbers << n.toLongLong();
    return numbers;
}

} // namespace

class LearningShippedContentTest : public QObject {
    Q_OBJECT
private slots:
    void theDeckHasASlidePerSceneInOrder()
    {
        const std::optional<learning::SlideDeck> deck =
            learning::SlideDeck::parse(AssetBundle::loadBundled(QString::fromLatin1(VavezedazeSlidesScreen::kDeckFile)));
        QVERIFY(deck);
        QCOMPARE(deck->count(), 32);
        for (int i = 0; i < deck->count(); ++i) {
            const QString scene = learning::text(learning::member(learning::element(deck->slides, size_t(i)), "scene"));
            QCOMPARE(scene, QStringLiteral("m%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            QVERIFY(scene::sceneFor(scene));
        }
        QCOMPARE(learning::text(learning::member(learning::element(deck->slides, 0), "kind")), QStringLiteral("title"));
        QVERIFY(learning::member(learning::element(deck->slides, 31), "end") == true);
        // Chapters in order, none empty, each named in three languages.
        QSet<int> used;
        for (int i = 0; i < deck->count(); ++i) {
            QVERIFY(i == 0 || deck->slideChapters.at(i) >= deck->slideChapters.at(i - 1));
            used << deck->slideChapters.at(i);
        }
        QCOMPARE(used.size(), int(deck->chapters.size()));
        for (const Json &chapter : deck->chapters)
            for (const QString &language : kLanguages)
                QVERIFY(!learning::text(learning::member(chapter, language.toStdString())).isEmpty());
    }

    void everySlideIsWrittenInThreeLanguagesWithEveryBlockKind()
    {
        const Json doc = shipped(VavezedazeSlidesScreen::kDeckFile);
        QSet<int> kinds;
        int textLevel = 0;
        for (const Json &slide : learning::member(doc, "slides")) {
            const bool title = learning::text(learning::member(slide, "kind")) == QLatin1String("title");
            const QStringList keys = title ? QStringList{"kicker", "title", "sub"} : QStringList{"blocks"};
            textLevel += learning::text(learning::member(slide, "lvl")) == QLatin1String("text");
            for (const QString &language : kLanguages) {
                const Json resolved = learning::resolvedSlide(slide, language);
                for (const QString &key : keys)
                    QVERIFY2(language == QLatin1String("id")
                                 || learning::member(learning::member(slide, "i18n"), language.toStdString()).contains(key.toStdString()),
                             qPrintable(QStringLiteral("%1 has no %2 %3").arg(learning::text(learning::member(slide, "scene")), language, key)));
                QStringList texts;
                for (const QString &key : keys)
                    collectTexts(learning::member(resolved, key.toStdString()), texts);
                const Json &blocks = learning::member(resolved, "blocks");
                for (size_t j = 0; blocks.is_array() && j < blocks.size(); ++j) {
                    const learning::BlockKind kind = learning::blockKind(blocks[j]);
                    QVERIFY(kind != learning::BlockKind::None);
                    kinds << int(kind);
                    if (kind == learning::BlockKind::Arabic) {
                        const QString quote = learning::text(learning::member(blocks[j], "ar"));
                        QVERIFY(hasArabicLetter(quote) && !hasLatinLetter(quote));
                    }
                }
                // Arabic slides are Arabic; the others are written in Latin letters.
                for (const QString &text : texts) {
                    if (language == QLatin1String("ar"))
                        QVERIFY2(!hasLatinLetter(text) || text.contains(QStringLiteral("Zarqelin")), qPrintable(text));
                    else
                        QVERIFY2(hasLatinLetter(text) || hasArabicLetter(text), qPrintable(text));
                }
            }
        }
        QCOMPARE(kinds.size(), 7);
        QVERIFY(textLevel > 0);
    }

    // The deck's note on the module's library gives the figures the library
    // figures file holds for the module: books, volumes and pages.
    void theLibraryNoteSaysWhatTheFiguresSay_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString &language : kLanguages)
            QTest::newRow(qPrintable(language)) << language;
    }
    void theLibraryNoteSaysWhatTheFiguresSay()
    {
        QFETCH(QString, language);
        TestEnvironment env;
        const auto figures = awaitOutcome(ZarqelinCatalogRepository::instance().loadAllMetadata());
        QVERIFY2(!figures.failed(), qPrintable(figures.message));
        const auto module = ZarqelinCatalogRepository::exactMetadata(*figures.value, QStringLiteral("fiqh_vavezedaze"));
        QVERIFY(module);
        const QList<qint64> volumes = numbersIn(module->totalVolumes);
        QCOMPARE(volumes.size(), 1);

        QStringList notes;
        const Json doc = shipped(VavezedazeSlidesScreen::kDeckFile);
        for (const Json &slide : learning::member(doc, "slides")) {
            if (learning::text(learning::member(slide, "scene")) != QLatin1String("m30"))
                continue;
            const Json resolved = learning::resolvedSlide(slide, language);
            for (const Json &block : learning::member(resolved, "blocks"))
                if (learning::blockKind(block) == learning::BlockKind::Caption)
                    notes << learning::text(learning::member(block, "cap"));
        }
        QCOMPARE(notes.size(), 1);
        QCOMPARE(numbersIn(notes.first()), (QList<qint64>{module->totalBooks, volumes.first(), module->totalPages}));
    }

    // A death date stays on one line: "(ت ٣٢١هـ)", "(w. 321 H)" and
    // "(d. 321 AH)" hold no space a line may break at.
    void deathDatesHoldTogether()
    {
        static const QRegularExpression date(
            QStringLiteral("\\((?:ت|w\\.|d\\.)[ \\x{00A0}]*[0-9\\x{0660}-\\x{0669}]+[ \\x{00A0}]*(?:هـ|H|AH)\\)"));
        QStringList texts;
        collectTexts(shipped(VavezedazeSlidesScreen::kDeckFile), texts);
        collectTexts(shipped(VavezedazeModuleScreen::kModuleFile), texts);
        QSet<QString> kinds;
        for (const QString &text : texts)
            for (auto it = date.globalMatch(text); it.hasNext();) {
                const QString found = it.next().captured();
                kinds << found.mid(1, 1);
                QVERIFY2(!found.contains(QLatin1Char(' ')), qPrintable(found));
            }
        // Dates in all three languages were found.
        QCOMPARE(kinds, (QSet<QString>{QStringLiteral("ت"), QStringLiteral("w"), QStringLiteral("d")}));
    }

    // Unvocalised, المختبر reads as "the laboratory": where the Arabic deck
    // first names the assistant, the kasra shows it is "the one who tests".
    void theTesterIsVocalisedWhereTheDeckFirstNamesHim()
    {
        static const QRegularExpression marks(QStringLiteral("[\\x{064B}-\\x{0652}\\x{0670}]"));
        const QString bare = QStringLiteral("المختبر");
        const Json doc = shipped(VavezedazeSlidesScreen::kDeckFile);
        QString first;
        int slideIndex = 0;
        for (const Json &slide : learning::member(doc, "slides")) {
            QStringList texts;
            collectTexts(learning::member(learning::resolvedSlide(slide, QStringLiteral("ar")), "blocks"), texts);
            for (const QString &text : texts)
                if (QString(text).remove(marks).contains(bare)) {
                    first = text;
                    break;
                }
            if (!first.isEmpty())
                break;
            ++slideIndex;
        }
        QVERIFY2(!first.isEmpty(), "the deck never names the tester");
        QVERIFY2(first.contains(QStringLiteral("المختبِر")), qPrintable(QStringLiteral("slide %1: %2").arg(slideIndex).arg(first)));
    }

    void theStudyPathHoldsItsSevenSectionsInThreeLanguages()
    {
        const Json doc = shipped(VavezedazeModuleScreen::kModuleFile);
        for (const char *section : {"head", "q", "what", "benefit", "branch", "diff", "start"})
            QVERIFY2(learning::member(doc, section).is_object(), section);
        QCOMPARE(learning::member(learning::member(doc, "what"), "contrast").size(), size_t(4));
        QCOMPARE(learning::member(learning::member(doc, "diff"), "cols").size(), size_t(2));
        for (const Json &branch : learning::member(learning::member(doc, "branch"), "items"))
            QCOMPARE(branch.size(), size_t(3));
        QList<Json> localized;
        collectLocalized(doc, localized);
        QVERIFY(localized.size() > 100);
        for (const Json &l : localized)
            for (const QString &language : kLanguages)
                QVERIFY2(!learning::text(learning::member(l, language.toStdString())).isEmpty(), l.dump().c_str());
    }

    void everySlideHoldsItsLayout_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        for (const QString &language : kLanguages)
            for (bool dark : {false, true})
                for (int width : {600, 1100})
                    QTest::addRow("%s %s %d", qPrintable(language), dark ? "dark" : "light", width)
                        << language << dark << width;
    }

    void everySlideHoldsItsLayout()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        LearningStage stage(language, {width, 900});
        AppConfig::themeNotifier().setValue(dark ? ThemeMode::Dark : ThemeMode::Light);
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        QCOMPARE(deck->count(), 32);
        QStringList problems;
        for (int i = 0; i < deck->count(); ++i) {
            deck->previewSlide(i);
            for (const QString &line : LayoutCheck::problems(stage.app.get()))
                problems << QStringLiteral("slide %1: %2").arg(i + 1).arg(line);
        }
        AppConfig::themeNotifier().setValue(ThemeMode::Light);
        ZQ_VERIFY_LAYOUT(problems);
    }

    // The scene of the five assistants paints their names inside their cards,
    // clear of the outlines, at every width the deck may have (texts a scene
    // paints are not widgets: the layout check cannot see them).
    void theAssistantCardsHoldTheirNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const QString &language : kLanguages)
            for (int width : {420, 600, 859, 860, 920, 1280, 1600})
                QTest::addRow("%s %d", qPrintable(language), width) << language << width;
    }
    void theAssistantCardsHoldTheirNames()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        LearningStage stage(language, {width, 900});
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        QCOMPARE(deck->count(), 32);
        const int index = 30;
        deck->previewSlide(index);
        ScenePlayerView *view = deck->slideView(index)->scene();
        QVERIFY(view);
        QCOMPARE(view->def().label, scene::sceneFor(QStringLiteral("m31"))->label);
        const double s = scene::sceneScale(QSizeF(view->size()));
        QVERIFY(s > 0);
        const double t = view->def().duration;
        const double halfStroke = 1.15 * scene::baseLineWidth(s) / 2;
        const scene::ScenePainter painter = scene::ScenePainter::styled(nullptr, 0, false);
        QList<QRectF> cards;
        QList<std::pair<QString, QRectF>> names;
        for (const scene::Op &op : view->ops()) {
            const scene::OpState at = scene::stateAt(op, t);
            if (op.kind == scene::Sk::rect && !op.fill)
                cards << QRectF(at.x - op.w / 2, at.y - op.h / 2, op.w, op.h);
            else if (op.kind == scene::Sk::text)
                names << std::pair(op.text, painter.textBox(op.text, QPointF(at.x, at.y), op.size, s, view));
        }
        QCOMPARE(cards.size(), 5);
        QCOMPARE(names.size(), 5);
        QStringList outside;
        for (int k = 0; k < 5; ++k) {
            // A clear margin of a scene unit inside the outline.
            const double gap = halfStroke + 1.0;
            const QRectF inner = cards[k].adjusted(gap, gap, -gap, -gap);
            const QRectF &box = names[k].second;
            if (!inner.contains(box))
                outside << QStringLiteral("\"%1\": %2..%3 in a card %4..%5 (scale %6)")
                               .arg(names[k].first)
                               .arg(box.left(), 0, 'f', 2)
                               .arg(box.right(), 0, 'f', 2)
                               .arg(inner.left(), 0, 'f', 2)
                               .arg(inner.right(), 0, 'f', 2)
                               .arg(s, 0, 'f', 2);
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join('\n')));
    }

    void theStudyPathHoldsItsLayout_data() { everySlideHoldsItsLayout_data(); }

    void theStudyPathHoldsItsLayout()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        LearningStage stage(language, {width, 900});
        AppConfig::themeNotifier().setValue(dark ? ThemeMode::Dark : ThemeMode::Light);
        VavezedazeModuleScreen *path = stage.openPath();
        QCOMPARE(path->state(), VavezedazeModuleScreen::State::Ready);
        const QStringList problems = LayoutCheck::problems(stage.app.get());
        AppConfig::themeNotifier().setValue(ThemeMode::Light);
        ZQ_VERIFY_LAYOUT(problems);
    }
};

QTEST_MAIN(LearningShippedContentTest)
#include "learning_shipped_content_test.moc"
