#include "test_environment.h"
#include "core/motion/motion_clock.h"
#include "widgets/motion/motion_effect.h"
#include "core/motion/motion_math.h"
#include "widgets/slide_reveal.h"
#include "widgets/slide_words.h"
#include "widgets/zq_active_fade.h"
#include "widgets/zq_reveal.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTest>

namespace {
bool close(double a, double b, double eps = 1e-9) { return std::abs(a - b) <= eps; }
MotionEffect *effectOf(QWidget *w) { return qobject_cast<MotionEffect *>(w->graphicsEffect()); }

// A card of one solid colour with a word on it.
class Swatch : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x1f, 0x6f, 0x5c));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Fikih"));
    }
};
} // namespace

class MotionWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void revealDelays_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("expected");
        QTest::newRow("first") << 0 << -1 << 0;
        QTest::newRow("third") << 3 << -1 << 135;
        QTest::newRow("eighth") << 8 << -1 << 360;
        QTest::newRow("twentieth waits like the eighth") << 20 << -1 << 360;
        QTest::newRow("negative counts as 0") << -4 << -1 << 0;
        QTest::newRow("explicit 0 starts at once") << 7 << 0 << 0;
        QTest::newRow("explicit delay") << 2 << 500 << 500;
    }
    void revealDelays()
    {
        QFETCH(int, index);
        QFETCH(int, delayMs);
        QFETCH(int, expected);
        TestEnvironment env;
        const std::optional<int> explicitDelay = delayMs >= 0 ? std::optional<int>(delayMs) : std::nullopt;
        QCOMPARE(ZQReveal::delayFor(index, explicitDelay), expected);
        ZQReveal reveal(index, explicitDelay, new QLabel("x"));
        QCOMPARE(reveal.clock()->durationMs(), std::max(1, expected + 360));
        QVERIFY(reveal.clock()->isRunning());
    }

    void revealFadesAndRisesAfterItsDelay()
    {
        TestEnvironment env;
        auto *child = new QLabel("block");
        ZQReveal reveal(4, std::nullopt, child); // 180 ms delay, 540 ms in all
        reveal.clock()->setValue(0.0);
        QCOMPARE(effectOf(child)->opacity(), 0.0);
        QCOMPARE(effectOf(child)->offset(), QPointF(0, 10));
        reveal.clock()->setValue(180.0 / 540 - 0.01); // still waiting
        QCOMPARE(reveal.currentProgress(), 0.0);
        reveal.clock()->setValue(180.0 / 540 + 0.5 * 360 / 540);
        const double v = MotionMath::easeOutCubic(0.5);
        QVERIFY(close(reveal.currentProgress(), v, 1e-6));
        QVERIFY(close(effectOf(child)->offset().y(), (1 - v) * 10, 1e-6));
        reveal.clock()->setValue(1.0);
        QCOMPARE(effectOf(child)->opacity(), 1.0);
        QVERIFY(!effectOf(child)->isEnabled()); // settled: drawn directly
    }

    // The block goes while its entrance runs (the login screen swaps its
    // button for the busy one when pressed early): the entrance ends there.
    void revealOutlivesItsBlock()
    {
        TestEnvironment env;
        auto *child = new QLabel("block");
        ZQReveal reveal(2, std::nullopt, child);
        reveal.clock()->setValue(0.1);
        delete child;
        QCOMPARE(reveal.child(), nullptr);
        reveal.clock()->setValue(0.5); // a frame after the block has gone
        QVERIFY(!reveal.clock()->isRunning());
    }

    void revealWithReducedMotionShowsTheChild()
    {
        TestEnvironment env;
        env.display->reduce = true;
        auto *child = new QLabel("block");
        ZQReveal reveal(8, std::nullopt, child);
        reveal.clock()->setValue(0.0);
        QCOMPARE(reveal.currentProgress(), 1.0);
        QVERIFY(!effectOf(child)->isEnabled());
    }

    void activeFadeReplaysOnlyWhenActivated()
    {
        TestEnvironment env;
        auto *child = new QLabel("page");
        ZQActiveFade fade(false, child);
        QCOMPARE(fade.currentProgress(), 1.0); // shown fully when first built
        fade.setActive(true);
        QVERIFY(fade.clock()->isRunning());
        QCOMPARE(fade.clock()->durationMs(), 220);
        fade.clock()->setValue(0.0);
        QCOMPARE(effectOf(child)->offset(), QPointF(0, 6));
        fade.clock()->setValue(1.0);
        fade.setActive(false); // leaves the child unchanged
        QVERIFY(!fade.clock()->isRunning());
        QCOMPARE(fade.currentProgress(), 1.0);
        fade.setActive(true);
        QVERIFY(fade.clock()->isRunning());
        QCOMPARE(fade.clock()->value(), 0.0);
        fade.setActive(true); // no change: keeps playing
        QVERIFY(fade.clock()->isRunning());

        env.display->reduce = true;
        fade.clock()->setValue(0.0);
        QCOMPARE(fade.currentProgress(), 1.0);
    }

    // A scroll area's content fills its own background, and the repaint
    // manager would leave its area unpainted while an effect draws the page:
    // it draws no background of its own while any effect around it runs.
    void runningEffectsHoldBackFilledDescendants()
    {
        TestEnvironment env;
        QWidget page;
        auto *card = new QWidget(&page);
        auto *scroll = new QScrollArea(card);
        auto *content = new QWidget;
        scroll->setWidget(content); // makes it fill its background
        auto *plain = new QLabel(QStringLiteral("text"), card);
        QVERIFY(content->autoFillBackground());

        MotionEffect *outer = MotionEffect::on(&page);
        outer->setOpacity(0.5);
        QVERIFY(!content->autoFillBackground());
        QVERIFY(outer->heldBack().contains(content));
        QVERIFY(outer->heldBack().contains(scroll->viewport())); // fills with the base colour
        QVERIFY(!outer->heldBack().contains(plain));

        // A descendant that appears while the effect runs is held back at its next step.
        auto *later = new QScrollArea(card);
        later->setWidget(new QWidget);
        outer->setOpacity(0.6);
        QVERIFY(!later->widget()->autoFillBackground());

        // Nested: filled again only when no effect draws it any more.
        MotionEffect *inner = MotionEffect::on(card);
        inner->setOffset(QPointF(0, 4));
        outer->setOpacity(1.0);
        QVERIFY(outer->heldBack().isEmpty());
        QVERIFY(!content->autoFillBackground());
        inner->setOffset(QPointF());
        QVERIFY(content->autoFillBackground());
        QVERIFY(later->widget()->autoFillBackground());
        QVERIFY(!plain->autoFillBackground());

        // An effect that goes while it runs gives the backgrounds back.
        inner->setOffset(QPointF(0, 2));
        QVERIFY(!content->autoFillBackground());
        card->setGraphicsEffect(nullptr);
        QVERIFY(content->autoFillBackground());
    }

    // The steps of a motion draw the picture taken at the first one; the
    // widget is painted again only once it or a descendant changed.
    void stepsDrawOnePictureUntilTheWidgetChanges()
    {
        TestEnvironment env;
        QWidget window;
        window.resize(400, 300);
        auto *page = new QWidget(&window);
        page->setGeometry(0, 0, 400, 300);
        auto *label = new QLabel(QStringLiteral("Catatan"), page);
        label->setGeometry(20, 20, 200, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MotionEffect *effect = MotionEffect::on(page);
        effect->setOpacity(0.2);
        window.repaint();
        QCOMPARE(effect->picturesTaken(), 1);

        // Steps: the same picture, faded and shifted.
        effect->setOpacity(0.5);
        effect->setOffset(QPointF(0, 3));
        window.repaint();
        effect->setOpacity(0.8);
        window.repaint();
        QCOMPARE(effect->picturesTaken(), 1);

        // A descendant that changes is painted afresh, at the next step too.
        label->setText(QStringLiteral("Catatan baru"));
        window.repaint();
        QCOMPARE(effect->picturesTaken(), 2);
        const QImage shown = window.grab().toImage();
        effect->setOffset(QPointF());
        effect->setOpacity(1.0); // settled: the page draws itself
        QVERIFY(!effect->isEnabled());
        label->update();
        effect->setOpacity(0.8);
        effect->setOffset(QPointF(0, 3));
        window.repaint();
        QCOMPARE(effect->picturesTaken(), 3);
        QCOMPARE(window.grab().toImage(), shown);

        // A descendant moved or shown is painted afresh as well.
        label->move(30, 20);
        window.repaint();
        QCOMPARE(effect->picturesTaken(), 4);
        auto *later = new QLabel(QStringLiteral("Tafsir"), page);
        later->setGeometry(20, 80, 200, 40);
        later->show();
        window.repaint();
        QCOMPARE(effect->picturesTaken(), 5);
    }

    // A motion inside a moving page (a card's entrance while the page fades
    // in) keeps the page's picture and paints only the card's area afresh;
    // what is seen is what a whole new picture of the page shows.
    void stepsInsideAMotionRepaintOnlyTheirArea_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<double>("scale");
        QTest::newRow("fading in") << 0.8 << QPointF(0, 10) << 1.0;
        QTest::newRow("rising by a fraction of a pixel") << 0.1 << QPointF(0, 3.4) << 1.0;
        QTest::newRow("growing") << 0.1 << QPointF(0, 10) << 1.08;
        QTest::newRow("shrinking") << 0.1 << QPointF(0, 10) << 0.9;
    }
    void stepsInsideAMotionRepaintOnlyTheirArea()
    {
        QFETCH(double, opacity);
        QFETCH(QPointF, offset);
        QFETCH(double, scale);
        TestEnvironment env;
        QWidget window;
        window.resize(400, 300);
        auto *page = new QWidget(&window);
        page->setGeometry(0, 0, 400, 300);
        auto *heading = new QLabel(QStringLiteral("Kajian"), page);
        heading->setGeometry(20, 10, 200, 30);
        auto *card = new Swatch(page);
        card->setGeometry(40, 120, 160, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MotionEffect *cardEffect = MotionEffect::on(card);
        cardEffect->setOpacity(0.1);
        cardEffect->setOffset(QPointF(0, 10));
        MotionEffect *pageEffect = MotionEffect::on(page);
        pageEffect->setOpacity(0.6);
        pageEffect->setOffset(QPointF(0, 2));
        window.repaint();
        QCOMPARE(pageEffect->picturesTaken(), 1);
        const QImage before = window.grab().toImage();

        cardEffect->setOpacity(opacity);
        cardEffect->setOffset(offset);
        cardEffect->setScale(scale);
        window.repaint();
        QCOMPARE(pageEffect->picturesTaken(), 1);
        QVERIFY(pageEffect->partsRepainted() > 0);
        const QImage stepped = window.grab().toImage();
        QVERIFY(stepped != before);

        // A change of the page itself takes a whole new picture.
        page->update();
        window.repaint();
        QCOMPARE(pageEffect->picturesTaken(), 2);
        QCOMPARE(window.grab().toImage(), stepped);

        // Parts painted afresh into the new picture start from that picture
        // alone, nothing of the buffer the earlier one was repainted in.
        cardEffect->setOpacity(0.5);
        cardEffect->setOffset(QPointF(0, -6));
        cardEffect->setScale(1.0);
        window.repaint();
        QCOMPARE(pageEffect->picturesTaken(), 2);
        const QImage again = window.grab().toImage();
        page->update();
        window.repaint();
        QCOMPARE(pageEffect->picturesTaken(), 3);
        QCOMPARE(window.grab().toImage(), again);
    }

    // Between two running motions the card's area moves with the middle
    // one too: the outer picture is then taken whole again.
    void stepsInsideTwoMotionsRetakeTheOuterPicture()
    {
        TestEnvironment env;
        QWidget window;
        window.resize(400, 300);
        auto *page = new QWidget(&window);
        page->setGeometry(0, 0, 400, 300);
        auto *panel = new QWidget(page);
        panel->setGeometry(20, 60, 300, 200);
        auto *card = new Swatch(panel);
        card->setGeometry(20, 40, 160, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MotionEffect *cardEffect = MotionEffect::on(card);
        cardEffect->setOpacity(0.2);
        MotionEffect::on(panel)->setOffset(QPointF(0, 24));
        MotionEffect *pageEffect = MotionEffect::on(page);
        pageEffect->setOpacity(0.6);
        window.repaint();
        QCOMPARE(pageEffect->picturesTaken(), 1);

        cardEffect->setOpacity(0.9);
        window.repaint();
        QCOMPARE(pageEffect->picturesTaken(), 2);
        QCOMPARE(pageEffect->partsRepainted(), 0);
        const QImage stepped = window.grab().toImage();
        page->update();
        window.repaint();
        QCOMPARE(window.grab().toImage(), stepped);
    }

    void slideDelays_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("ms");
        QTest::newRow("0") << 0 << 120;
        QTest::newRow("1") << 1 << 210;
        QTest::newRow("10") << 10 << 1020;
        QTest::newRow("25") << 25 << 1020;
    }
    void slideDelays()
    {
        QFETCH(int, index);
        QFETCH(int, ms);
        QCOMPARE(slideDelay(index), ms);
    }

    void slideRevealWaitsThenArrives()
    {
        TestEnvironment env;
        auto *child = new QLabel("block");
        child->setFixedHeight(100);
        SlideReveal reveal(1, child);
        QVERIFY(!reveal.started());
        reveal.show();
        QVERIFY(reveal.started());
        QCOMPARE(reveal.clock()->durationMs(), 210 + 640);
        reveal.clock()->setValue(200.0 / 850);
        QCOMPARE(reveal.currentProgress(), 0.0);
        QVERIFY(close(effectOf(child)->offset().y(), 8.0));
        reveal.clock()->setValue((210.0 + 320) / 850);
        QVERIFY(close(reveal.currentProgress(), MotionMath::easeOutCubic(0.5), 1e-6));
    }

    void slideWordsPlan_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("per");
        QTest::addColumn<int>("total");
        QTest::newRow("one word") << "Bismillah" << 0 << 1 << 48 << 120 + 428;
        QTest::newRow("empty text") << "" << 2 << 1 << 48 << 300 + 428;
        QTest::newRow("double space") << "a  b" << 0 << 3 << 48 << 3 * 48 + 120 + 380;
        QTest::newRow("22 words") << QStringList(22, "w").join(' ') << 0 << 22 << 48 << 22 * 48 + 500;
        QTest::newRow("23 words") << QStringList(23, "w").join(' ') << 0 << 23 << 47 << 23 * 47 + 500;
        QTest::newRow("100 words") << QStringList(100, "w").join(' ') << 10 << 100 << 14 << 1400 + 1020 + 380;
    }
    void slideWordsPlan()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, words);
        QFETCH(int, per);
        QFETCH(int, total);
        const auto p = SlideWords::plan(text, index);
        QCOMPARE(int(p.words.size()), words);
        QCOMPARE(p.per, per);
        QCOMPARE(p.lead, slideDelay(index));
        QCOMPARE(p.total, total);
    }

    void slideWordsFadeInOneAfterAnother()
    {
        TestEnvironment env;
        SlideWords words("one two three", QFont(), QColor(10, 20, 30, 200), 0);
        const auto &p = words.currentPlan();
        QCOMPARE(p.total, 3 * 48 + 120 + 380);
        words.show();
        // Word 1 starts at 120 + 48 ms and is full 380 ms later.
        words.clock()->setValue((120.0 + 48 + 190) / p.total);
        QCOMPARE(words.wordColor(0).alpha(), int(std::lround(200 * MotionMath::easeOut((238.0) / 380))));
        QVERIFY(close(words.wordColor(1).alphaF(), 200 / 255.0 * MotionMath::easeOut(0.5), 0.01));
        QCOMPARE(words.wordColor(2).alpha(), int(std::lround(200 * MotionMath::easeOut((190.0 - 48) / 380))));
        QCOMPARE(words.wordColor(1).red(), 10);
        words.clock()->setValue(1.0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(words.wordColor(i).alpha(), 200);
        words.clock()->setValue(0.0);
        QCOMPARE(words.wordColor(0).alpha(), 0);
    }

    // An Arabic text that opens with a Latin name still reads right to left
    // in a right-to-left view: its short line stands at the right edge.
    void slideWordsReadInTheViewsDirection_data()
    {
        QTest::addColumn<bool>("placedLater"); // made apart, then put in the view
        QTest::newRow("made in the view") << false;
        QTest::newRow("placed in the view") << true;
    }
    void slideWordsReadInTheViewsDirection()
    {
        QFETCH(bool, placedLater);
        TestEnvironment env;
        QWidget view;
        view.setLayoutDirection(Qt::RightToLeft);
        const QString text = QStringLiteral("Zarqelin مادة للدراسة");
        QFont font;
        font.setPixelSize(16);
        auto *words = placedLater ? new SlideWords(text, font, QColor(Qt::black), 0)
                                  : new SlideWords(text, font, QColor(Qt::black), 0, &view);
        if (placedLater)
            words->setParent(&view);
        words->resize(600, words->heightForWidth(600));
        words->clock()->setValue(1.0);
        QImage image(words->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        words->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY(right >= 0);
        QVERIFY2(right > image.width() - 20 && left > image.width() / 3,
                 qPrintable(QStringLiteral("ink from %1 to %2 of %3").arg(left).arg(right).arg(image.width())));
    }

    void slideWordsLayoutNeverShifts()
    {
        TestEnvironment env;
        SlideWords words(QStringList(30, "kata").join(' '), QFont(), std::nullopt, 0);
        const int early = words.heightForWidth(200);
        words.clock()->setValue(0.3);
        QCOMPARE(words.heightForWidth(200), early);
        QVERIFY(early > words.heightForWidth(2000));
    }

    void reducedMotionShowsSlidesFromTheFirstFrame()
    {
        TestEnvironment env;
        env.display->reduce = true;
        SlideWords words("a b c", QFont(), QColor(Qt::black), 3);
        SlideReveal reveal(3, new QLabel("x"));
        words.show();
        reveal.show();
        QCOMPARE(words.clock()->value(), 1.0);
        QCOMPARE(words.wordColor(2).alpha(), 255);
        QCOMPARE(reveal.currentProgress(), 1.0);
    }

    void turningReduceMotionOnDoesNotCutAPlayingSlide()
    {
        TestEnvironment env;
        SlideReveal reveal(0, new QLabel("x"));
        reveal.show();
        QVERIFY(reveal.clock()->isRunning());
        env.display->reduce = true;
        reveal.hide();
        reveal.show();
        QVERIFY(reveal.clock()->isRunning());
        QVERIFY(reveal.clock()->value() < 1.0);
    }
};

QTEST_MAIN(MotionWidgetsTest)
#include "motion_widgets_test.moc"
