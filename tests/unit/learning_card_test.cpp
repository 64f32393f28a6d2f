#include "coro_test.h"
#include "learning_stage.h"
#include "models/agent_model.h"
#include "services/feature_flags_service.h"
#include "widgets/apple_interactive_wrapper.h"
#include "widgets/catalog/tahqiq_khazanah_dialog.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "widgets/learning/vavezedaze_artwork.h"
#include "widgets/learning/vavezedaze_slide_view.h"
#include "widgets/onboarding/onboarding_pager.h"
#include "widgets/specialists/vavezedaze_flagship_card.h"
#include "widgets/vavezedaze_ai_picker.h"

#include <QAccessible>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

AgentModel flagship()
{
    for (const AgentModel &a : AgentModel::defaultAgents())
        if (a.agentId == QLatin1String("fiqh_vavezedaze"))
            return a;
    return {};
}

void setIntroduction(LearningStage &stage, bool on)
{
    awaitTask(stage.env.cloud->initializeDefault());
    stage.env.documents->put(QStringLiteral("app_config/features"), DocumentData{{"introduction_enabled", on}});
    awaitTask(FeatureFlagsService::sync(true));
}

// The card on the base page of the navigator, as the specialist list holds it.
VavezedazeFlagshipCard *placeCard(LearningStage &stage, std::function<void(SubAgentModel)> onPick)
{
    auto *layout = new QVBoxLayout(stage.base);
    auto *card = new VavezedazeFlagshipCard(flagship(), std::move(onPick), {}, std::nullopt, stage.base);
    layout->addWidget(card);
    layout->addStretch(1);
    stage.base->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return card;
}

VavezedazeAiPicker *picker(LearningStage &stage)
{
    return stage.sheet() ? stage.sheet()->findChild<VavezedazeAiPicker *>() : nullptr;
}

// Opens the deck from the card and shows its last slide.
VavezedazeSlidesScreen *deckAtItsEnd(LearningStage &stage, VavezedazeFlagshipCard *card)
{
    card->hero()->introButton()->click();
    VavezedazeSlidesScreen *deck = nullptr;
    [&] {
        QTRY_VERIFY((deck = qobject_cast<VavezedazeSlidesScreen *>(stage.top())) && deck->isVisible()
                    && deck->state() == VavezedazeSlidesScreen::State::Ready);
    }();
    if (deck)
        deck->pager()->jumpTo(deck->count() - 1);
    return deck;
}

} // namespace

class LearningCardTest : public QObject {
    Q_OBJECT
private slots:
    void theIntroductionOpensTheDeckOrTheComingSoonDialog_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("switched on") << true;
        QTest::newRow("switched off") << false;
    }

    void theIntroductionOpensTheDeckOrTheComingSoonDialog()
    {
        QFETCH(bool, on);
        LearningStage stage;
        setIntroduction(stage, on);
        VavezedazeFlagshipCard *card = placeCard(stage, {});
        QCOMPARE(card->hero()->introChip() == nullptr, on);
        card->hero()->introButton()->click();
        if (on) {
            QTRY_COMPARE(stage.navigator()->currentRouteName(), QString::fromLatin1(VavezedazeSlidesScreen::kRouteName));
            QVERIFY(!stage.sheet());
        } else {
            QTRY_VERIFY(stage.sheet() && stage.sheet()->findChild<TahqiqKhazanahDialog *>());
            QCOMPARE(stage.sheet()->findChild<TahqiqKhazanahDialog *>()->titleView()->text(),
                     QStringLiteral("Mengenal Fikih Vavezedaze"));
            QCOMPARE(stage.top(), stage.base);
        }
    }

    void aHandOverStillOpensThePickerAfterTheCardWasRebuilt()
    {
        LearningStage stage;
        setIntroduction(stage, true);
        QStringList picked;
        QPointer<VavezedazeFlagshipCard> card = placeCard(stage, [&](const SubAgentModel &sub) {
            picked << sub.id + QLatin1Char('@') + stage.navigator()->currentRouteName();
        });
        VavezedazeSlidesScreen *deck = deckAtItsEnd(stage, card);
        QVERIFY(deck);
        // The list rebuilds its cards while the deck is open.
        delete card.data();
        deck->slideView(deck->count() - 1)->askButton()->click();
        QCOMPARE(stage.top(), stage.base);
        QTRY_VERIFY(picker(stage));
        QCOMPARE(picker(stage)->rows().size(), 5);
        picker(stage)->rows().at(1)->click();
        QTRY_COMPARE(picked, QStringList{QStringLiteral("fiqh_vavezedaze_bayan@base")});
    }

    void aPickFromTheStudyPathClosesBothPagesFirst()
    {
        LearningStage stage;
        setIntroduction(stage, true);
        QStringList picked;
        VavezedazeFlagshipCard *card = placeCard(stage, [&](const SubAgentModel &sub) {
            const QStringList routes = stage.navigator()->routeNames();
            const bool ours = routes.contains(QString::fromLatin1(VavezedazeSlidesScreen::kRouteName))
                || routes.contains(QString::fromLatin1(VavezedazeModuleScreen::kRouteName));
            picked << sub.id + QLatin1Char('@') + (ours ? QStringLiteral("learning pages") : stage.navigator()->currentRouteName());
        });
        VavezedazeSlidesScreen *deck = deckAtItsEnd(stage, card);
        deck->slideView(deck->count() - 1)->pathButton()->click();
        VavezedazeModuleScreen *path = nullptr;
        QTRY_VERIFY((path = qobject_cast<VavezedazeModuleScreen *>(stage.top())) && path->isVisible()
                    && path->state() == VavezedazeModuleScreen::State::Ready);
        path->callToAction()->click();
        // The picker opens over the deck; closing it picks nothing and leaves the deck.
        QTRY_VERIFY(picker(stage));
        QCOMPARE(stage.top(), deck);
        stage.sheet()->dismiss();
        QTRY_VERIFY(!stage.sheet());
        QCOMPARE(stage.top(), deck);
        QVERIFY(picked.isEmpty());

        deck->slideView(deck->count() - 1)->pathButton()->click();
        QTRY_VERIFY((path = qobject_cast<VavezedazeModuleScreen *>(stage.top())) && path->isVisible()
                    && path->state() == VavezedazeModuleScreen::State::Ready);
        path->callToAction()->click();
        QTRY_VERIFY(picker(stage));
        picker(stage)->rows().at(0)->click();
        // The assistant opens with nothing of the module left above the list.
        QTRY_COMPARE(picked, QStringList{QStringLiteral("fiqh_vavezedaze_muhaqqiq@base")});
        QCOMPARE(stage.top(), stage.base);
    }

    void theHeroArrangesItsDiagramByWidthAndTextScale_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("wide");
        QTest::newRow("800") << 800 << 1.0 << true;
        QTest::newRow("800, text scale 1.5") << 800 << 1.5 << true;
        QTest::newRow("800, text scale 2") << 800 << 2.0 << false;
        QTest::newRow("719") << 719 << 1.0 << false;
    }

    void theHeroArrangesItsDiagramByWidthAndTextScale()
    {
        QFETCH(int, width);
        QFETCH(double, scale);
        QFETCH(bool, wide);
        LearningStage stage(QStringLiteral("en"));
        stage.env.display->scale = scale;
        VavezedazeFlagshipCard *card = placeCard(stage, {});
        card->resize(width, card->heightForWidth(width));
        QTRY_COMPARE(card->hero()->wide(), wide);
        VavezedazeHero *hero = card->hero();
        QCOMPARE(*hero->titleView()->style().size, wide ? 36.0 : 26.0);
        QCOMPARE(hero->surface()->insets(), wide ? 32 : 24);
        QCOMPARE(hero->surface()->radius(), wide ? 36 : 28);
        QWidget *diagram = hero->diagram();
        const QRect box(diagram->mapTo(hero, QPoint()), diagram->size());
        const QRect title(hero->titleView()->mapTo(hero, QPoint()), hero->titleView()->size());
        QCOMPARE(box.width(), box.height());
        if (wide) {
            QVERIFY(box.width() <= VavezedazeHero::kWideDiagram);
            QVERIFY(box.left() > title.right());
        } else {
            QCOMPARE(box.width(), VavezedazeHero::kNarrowDiagram);
            QVERIFY(box.top() > title.bottom());
            QVERIFY(std::abs(box.center().x() - hero->width() / 2) <= 1);
        }
        QCOMPARE(diagram->accessibleName(), QStringLiteral("Faith, Islam, Ihsan, Signs of the Hour"));
    }

    // Accessibility services meet the hero's diagram as an image with its
    // label; the bare artwork (the study path's) as nothing.
    void theDiagramIsAnImageAndTheArtworkDecoration()
    {
        LearningStage stage(QStringLiteral("ar"));
        VavezedazeFlagshipCard *card = placeCard(stage, {});
        QAccessibleInterface *diagram = QAccessible::queryAccessibleInterface(card->hero()->diagram());
        QVERIFY(diagram);
        QCOMPARE(diagram->role(), QAccessible::Graphic);
        QCOMPARE(diagram->text(QAccessible::Name), QStringLiteral("الإيمان, الإسلام, الإحسان, علامات الساعة"));
        QVERIFY(!diagram->state().invisible);

        VavezedazeArtwork artwork;
        QAccessibleInterface *art = QAccessible::queryAccessibleInterface(&artwork);
        QVERIFY(art);
        QVERIFY(art->state().invisible);
        QVERIFY(art->text(QAccessible::Name).isEmpty());
    }

    void theDiagramIsNamedInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::newRow("en") << "en" << "Faith, Islam, Ihsan, Signs of the Hour";
        QTest::newRow("id") << "id" << "Iman, Islam, Ihsan, Tanda-tanda kiamat";
        QTest::newRow("other") << "fr" << "Iman, Islam, Ihsan, Tanda-tanda kiamat";
        QTest::newRow("ar") << "ar" << QStringLiteral("الإيمان, الإسلام, الإحسان, علامات الساعة");
    }

    void theDiagramIsNamedInTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        QCOMPARE(learning::diagramLabel(language), label);
    }

    void theArtworkFadesOverItsOuterFourteenPercent_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("opacity");
        QTest::newRow("edge") << 0.0 << 0.0;
        QTest::newRow("half way in") << 0.07 << 0.5;
        QTest::newRow("inner edge") << 0.14 << 1.0;
        QTest::newRow("middle") << 0.5 << 1.0;
        QTest::newRow("far inner edge") << 0.86 << 1.0;
        QTest::newRow("far edge") << 1.0 << 0.0;
    }

    void theArtworkFadesOverItsOuterFourteenPercent()
    {
        QFETCH(double, fraction);
        QFETCH(double, opacity);
        QCOMPARE(learning::artworkEdgeOpacity(fraction), opacity);
        // The painted picture: the shipped image, masked the same way.
        const QImage picture = VavezedazeArtwork::faded(QSize(400, 400));
        const int x = std::clamp(int(fraction * 400), 0, 399);
        const double alpha = picture.pixelColor(x, 200).alphaF();
        QVERIFY2(std::abs(alpha - opacity) < 0.04, qPrintable(QString::number(alpha)));
    }
};

QTEST_MAIN(LearningCardTest)
#include "learning_card_test.moc"
