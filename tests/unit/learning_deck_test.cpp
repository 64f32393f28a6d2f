#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "learning_stage.h"
#include "widgets/app_loader.h"
#include "widgets/learning/chapter_progress.h"
#include "widgets/learning/scene_player_view.h"
#include "widgets/learning/vavezedaze_slide_view.h"
#include "widgets/onboarding/onboarding_pager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

namespace {

const QString kDeckFile = QString::fromLatin1(VavezedazeSlidesScreen::kDeckFile);

// Three chapters of 2, 3 and 1 slides.
QByteArray twoThreeOne() { return smallDeck({0, 0, 1, 1, 1, 2}, 3); }

void sendMouse(QWidget *target, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

bool sendKey(QWidget *target, int key, bool autoRepeat = false)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Which way the arrow drawn in the middle of a button points: its head is the
// end where the ink spans the most rows.
bool arrowPointsRight(QWidget *button)
{
    const QImage image = button->grab().toImage();
    const QRect box(image.width() / 2 - 11, image.height() / 2 - 11, 22, 22);
    const QColor ground = image.pixelColor(2, image.height() / 2);
    const auto isInk = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.lightness() - ground.lightness()) > 90;
    };
    int left = box.right(), right = box.left();
    for (int x = box.left(); x <= box.right(); ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (isInk(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const auto span = [&](int x) {
        int top = -1, bottom = -1;
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (isInk(x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        return top < 0 ? 0 : bottom - top;
    };
    const int quarter = (right - left) / 4;
    return span(right - quarter) > span(left + quarter);
}

} // namespace

class LearningDeckTest : public QObject {
    Q_OBJECT
private slots:
    void keysMoveOneSlide_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        for (const char *lang : {"id", "en", "ar"}) {
            const bool ar = QByteArray(lang) == "ar";
            const auto row = [lang](const char *name) -> QTestData & { return QTest::addRow("%s %s", lang, name); };
            row("right") << QString::fromLatin1(lang) << 2 << int(Qt::Key_Right) << (ar ? 1 : 3);
            row("left") << QString::fromLatin1(lang) << 2 << int(Qt::Key_Left) << (ar ? 3 : 1);
            row("space") << QString::fromLatin1(lang) << 2 << int(Qt::Key_Space) << 3;
            row("down") << QString::fromLatin1(lang) << 2 << int(Qt::Key_Down) << 3;
            row("up") << QString::fromLatin1(lang) << 2 << int(Qt::Key_Up) << 1;
            row("back past the first") << QString::fromLatin1(lang) << 0 << int(Qt::Key_Up) << 0;
            row("on past the last") << QString::fromLatin1(lang) << 5 << int(Qt::Key_Space) << 5;
        }
    }

    void keysMoveOneSlide()
    {
        QFETCH(QString, language);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        LearningStage stage(language);
        stage.assets.put(kDeckFile, twoThreeOne());
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        QVERIFY(deck);
        deck->pager()->jumpTo(start);
        QCOMPARE(deck->index(), start);
        // Handled even where the move is clamped away.
        QVERIFY(sendKey(deck, key));
        QCOMPARE(deck->index(), expected);
        // A held key repeats: the repeats are not moves.
        QVERIFY(!sendKey(deck, key, true));
        QCOMPARE(deck->index(), expected);
    }

    void keysReachTheDeckFromAFocusedButtonOthersPassOnAndEscapeCloses()
    {
        LearningStage stage(QStringLiteral("en"));
        stage.assets.put(kDeckFile, twoThreeOne());
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        deck->nextButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(deck->nextButton(), Qt::Key_Space);
        QCOMPARE(deck->index(), 1);
        QVERIFY(!sendKey(deck, Qt::Key_A));
        QCOMPARE(deck->index(), 1);
        QKeyEvent withControl(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
        QVERIFY(!deck->handleKey(&withControl));
        QTest::keyClick(deck->nextButton(), Qt::Key_Escape);
        QCOMPARE(stage.top(), stage.base);
    }

    void theBarsFollowTheSlide_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<QList<double>>("fills");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("id first") << "id" << 0 << "1 / 6" << "Bab 1" << QList<double>{0.5, 0, 0} << false << true;
        QTest::newRow("id fourth") << "id" << 3 << "4 / 6" << "Bab 2" << QList<double>{1, 2.0 / 3, 0} << true << true;
        QTest::newRow("en last") << "en" << 5 << "6 / 6" << "Chapter 3" << QList<double>{1, 1, 1} << true << false;
        QTest::newRow("ar third") << "ar" << 2 << QStringLiteral("٣ من ٦") << QStringLiteral("الباب 2")
                                  << QList<double>{1, 1.0 / 3, 0} << true << true;
        QTest::newRow("ar last") << "ar" << 5 << QStringLiteral("٦ من ٦") << QStringLiteral("الباب 3")
                                 << QList<double>{1, 1, 1} << true << false;
    }

    void theBarsFollowTheSlide()
    {
        QFETCH(QString, language);
        QFETCH(int, index);
        QFETCH(QString, counter);
        QFETCH(QString, chapter);
        QFETCH(QList<double>, fills);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        LearningStage stage(language);
        stage.assets.put(kDeckFile, twoThreeOne());
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        deck->pager()->jumpTo(index);
        QCOMPARE(deck->counter()->text(), counter);
        QCOMPARE(deck->chapterTitle()->text(), chapter);
        QCOMPARE(deck->progress()->count(), fills.size());
        for (int i = 0; i < fills.size(); ++i)
            QCOMPARE(deck->progress()->target(i), fills.at(i));
        QCOMPARE(deck->previousButton()->isEnabled(), previous);
        QCOMPARE(deck->nextButton()->isEnabled(), next);
        QTRY_COMPARE(deck->progress()->fill(1), fills.at(1));
    }

    void aDeckOfOneSlideHasNowhereToGo()
    {
        LearningStage stage;
        stage.assets.put(kDeckFile, smallDeck({0}, 1));
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        QCOMPARE(deck->counter()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!deck->previousButton()->isEnabled());
        QVERIFY(!deck->nextButton()->isEnabled());
        QVERIFY(sendKey(deck, Qt::Key_Right));
        QCOMPARE(deck->index(), 0);
        QCOMPARE(deck->progress()->fill(0), 1.0);
    }

    void pressingNextTwiceQuicklyMovesOneSlide()
    {
        LearningStage stage(QStringLiteral("id"), {1100, 900}, false);
        stage.assets.put(kDeckFile, twoThreeOne());
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        deck->nextButton()->click();
        deck->nextButton()->click();
        QVERIFY(deck->pager()->isAnimating());
        QTRY_VERIFY(!deck->pager()->isAnimating());
        QCOMPARE(deck->index(), 1);
        QCOMPARE(deck->pager()->position(), 1.0);
    }

    void withReducedMotionTheSlideJumpsButTheFillsStillEase()
    {
        LearningStage stage;
        stage.assets.put(kDeckFile, twoThreeOne());
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        deck->nextButton()->click();
        QCOMPARE(deck->index(), 1);
        QCOMPARE(deck->pager()->position(), 1.0);
        QVERIFY(deck->progress()->animation()->state() == QAbstractAnimation::Running);
        QCOMPARE(deck->progress()->animation()->duration(), ChapterProgress::kFillMs);
        QVERIFY(deck->progress()->fill(0) < 1.0);
        QTRY_COMPARE(deck->progress()->fill(0), 1.0);
    }

    void onlyTheCurrentSlidePlaysItsScene()
    {
        LearningStage stage;
        stage.assets.put(kDeckFile, twoThreeOne());
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        QVERIFY(deck->slideView(0)->scene()->isActive());
        deck->go(1);
        QVERIFY(deck->slideView(1)->scene()->isActive());
        // Half way back, both pages are built; only the one shown plays.
        deck->pager()->jumpTo(1);
        deck->pager()->animateTo(0, 100000);
        deck->pager()->animation()->setCurrentTime(5000);
        QVERIFY(deck->slideView(0) && deck->slideView(1));
        QCOMPARE(deck->index(), 1);
        QVERIFY(deck->slideView(1)->scene()->isActive());
        QVERIFY(!deck->slideView(0)->scene()->isActive());
    }

    void theArrowsPointTheWayTheyMove_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }

    void theArrowsPointTheWayTheyMove()
    {
        QFETCH(QString, language);
        const bool rtl = language == QLatin1String("ar");
        LearningStage stage(language);
        stage.assets.put(kDeckFile, twoThreeOne());
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        deck->go(1); // both enabled
        ZQButton *previous = deck->previousButton();
        ZQButton *next = deck->nextButton();
        // Previous sits where the previous slide lies, and points there.
        QCOMPARE(previous->mapTo(deck, QPoint()).x() > next->mapTo(deck, QPoint()).x(), rtl);
        QCOMPARE(arrowPointsRight(previous), rtl);
        QCOMPARE(arrowPointsRight(next), !rtl);
    }

    void aDragFromTheSceneAWheelAndTheButtonsPage()
    {
        LearningStage stage;
        stage.assets.put(kDeckFile, twoThreeOne());
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        OnboardingPager *pager = deck->pager();
        // The scene passes its press on, so the drag is the pager's.
        ScenePlayerView *scene = deck->slideView(0)->scene();
        const QPointF inScene(scene->width() / 2.0, scene->height() / 2.0);
        sendMouse(scene, QEvent::MouseButtonPress, inScene);
        const QPointF start = scene->mapTo(pager, inScene.toPoint());
        for (int step = 1; step <= 10; ++step)
            sendMouse(pager, QEvent::MouseMove, start - QPointF(step * pager->width() * 0.07, 0));
        QVERIFY(pager->position() > 0.5);
        QCOMPARE(deck->index(), 1);
        sendMouse(pager, QEvent::MouseButtonRelease, start - QPointF(pager->width() * 0.7, 0));
        QCOMPARE(pager->position(), 1.0);

        // A sideways wheel notch over the slide's text: its scroll area
        // cannot use it and leaves it to the pages, which go on one slide.
        QScrollArea *scroll = deck->slideView(1)->scrollArea();
        const QPoint at(scroll->viewport()->width() / 2, 4);
        QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(-120, 0), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
        QVERIFY(!wheel.isAccepted());
        QWheelEvent onPages(at, pager->mapToGlobal(at), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
        QApplication::sendEvent(pager, &onPages);
        QCOMPARE(deck->index(), 2);

        deck->previousButton()->click();
        QCOMPARE(deck->index(), 1);
    }

    void brokenDeckFilesShowTheFailureAndCanBeLeft_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: missing
        QTest::addColumn<bool>("escape");
        QTest::newRow("missing, close") << QByteArray() << false;
        QTest::newRow("not JSON, escape") << QByteArray("{\"slides\":[") << true;
        QTest::newRow("no slides, close") << QByteArray(R"({"bab":[{"id":"A"}],"slides":[]})") << false;
        QTest::newRow("a slide not an object, escape") << QByteArray(R"({"bab":[{"id":"A"}],"slides":[{"bab":0},7]})") << true;
        QTest::newRow("a chapter that does not exist, close") << QByteArray(R"({"bab":[{"id":"A"}],"slides":[{"bab":3}]})")
                                                             << false;
    }

    void brokenDeckFilesShowTheFailureAndCanBeLeft()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, escape);
        LearningStage stage(QStringLiteral("en"));
        if (file.isEmpty())
            stage.assets.markMissing(kDeckFile);
        else
            stage.assets.put(kDeckFile, file);
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        QCOMPARE(deck->state(), VavezedazeSlidesScreen::State::Failed);
        QVERIFY(deck->failureText()->isVisible());
        QCOMPARE(deck->failureText()->text(), QStringLiteral("The module could not be loaded."));
        QVERIFY(!deck->nextButton()->isVisible());
        QVERIFY(deck->closeButton()->isVisible());
        if (escape)
            QVERIFY(sendKey(deck, Qt::Key_Escape));
        else
            deck->closeButton()->click();
        QCOMPARE(stage.top(), stage.base);
    }

    void theDeckCanBeLeftWhileItLoadsAndALateFileIsDropped()
    {
        LearningStage stage;
        stage.assets.put(kDeckFile, twoThreeOne());
        stage.assets.hold();
        QPointer<VavezedazeSlidesScreen> deck = stage.openDeck();
        QVERIFY(deck);
        QTRY_COMPARE(stage.assets.waiting(), 1);
        QCOMPARE(deck->state(), VavezedazeSlidesScreen::State::Loading);
        QVERIFY(deck->spinner()->isVisible());
        QVERIFY(deck->closeButton()->isVisible());
        QVERIFY(sendKey(deck, Qt::Key_Escape));
        QCOMPARE(stage.top(), stage.base);
        QTRY_VERIFY(!deck);
        stage.assets.release();
        QTRY_COMPARE(stage.assets.waiting(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(stage.top(), stage.base);
    }

    void theLastSlideAsksAfterClosingOrOpensTheStudyPath()
    {
        LearningStage stage;
        stage.assets.put(kDeckFile, twoThreeOne());
        QStringList seen;
        VavezedazeSlidesScreen *deck = nullptr;
        deck = stage.openDeckSettled([&] { seen << stage.navigator()->currentRouteName(); });
        deck->pager()->jumpTo(5);
        VavezedazeSlideView *last = deck->slideView(5);
        QVERIFY(last->isEnd());
        const int depth = stage.navigator()->depth();
        last->pathButton()->click();
        last->pathButton()->click(); // a double click opens one page
        QTRY_COMPARE(stage.navigator()->currentRouteName(), QString::fromLatin1(VavezedazeModuleScreen::kRouteName));
        QCOMPARE(stage.navigator()->depth(), depth + 1);
        auto *path = qobject_cast<VavezedazeModuleScreen *>(stage.top());
        QTRY_VERIFY(path->state() != VavezedazeModuleScreen::State::Loading);
        path->close();
        QCOMPARE(stage.top(), deck);
        last->askButton()->click();
        // The deck was closed before the hand-over ran.
        QCOMPARE(seen, QStringList{QStringLiteral("base")});
        QCOMPARE(stage.top(), stage.base);
    }

    void theSlidesFollowTheLanguage()
    {
        LearningStage stage;
        stage.assets.put(kDeckFile, smallDeck({0, 0}, 1));
        VavezedazeSlidesScreen *deck = stage.openDeckSettled();
        QCOMPARE(deck->chapterTitle()->text(), QStringLiteral("Bab 1"));
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        QCOMPARE(deck->chapterTitle()->text(), QStringLiteral("الباب 1"));
        QCOMPARE(deck->counter()->text(), QStringLiteral("١ من ٢"));
        QCOMPARE(deck->closeButton()->toolTip(), Loc::tr(QStringLiteral("moduleClose")));
        QVERIFY(deck->slideView(0));
    }
};

QTEST_MAIN(LearningDeckTest)
#include "learning_deck_test.moc"
