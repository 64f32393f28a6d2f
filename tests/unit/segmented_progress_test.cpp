/*
 * Checks eased and painted fills on real widgets. The first test drives the deck bar and the
 * introduction bar through their common base, comparing the target a segment is heading for with
 * the fill it shows right now. The second lays out a two-segment bar, paints it into an image and
 * samples pixels at both ends of the half-filled track. Both create a TestEnvironment before any
 * widget, because the display settings and colours are read from there.
 */
#include "fake_display_preferences.h"
#include "test_environment.h"
#include "widgets/learning/chapter_progress.h"
#include "widgets/learning/learning_palette.h"
#include "widgets/onboarding/onboarding_progress.h"

#include <QImage>
#include <QTest>
#include <memory>

namespace {

// Which of two colours c is nearer to: true for `near`.
bool nearer(QColor c, QColor near, QColor far)
{
    // Sums the per-channel differences, which is enough to tell two colours apart when a sampled
    // pixel is slightly blended.
    const auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // A tie answers false, so a pixel halfway between the colours fails the check instead of
    // passing by luck.
    return distance(c, near) < distance(c, far);
}

} // namespace

// The segmented bar behind the deck's chapter progress and the introduction's
// progress: when a change eases, and which side a segment fills from.
class SegmentedProgressTest : public QObject {
    Q_OBJECT

private slots:
    void aChangeEasesOrJumps_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("eases");
        QTest::newRow("introduction eases") << "introduction" << false << true;
        QTest::newRow("introduction jumps with reduced motion") << "introduction" << true << false;
        QTest::newRow("deck eases") << "deck" << false << true;
        QTest::newRow("deck still eases with reduced motion") << "deck" << true << true;
    }
    void aChangeEasesOrJumps()
    {
        QFETCH(QString, bar);
        QFETCH(bool, reduceMotion);
        QFETCH(bool, eases);
        TestEnvironment env;
        env.display->reduce = reduceMotion;
        // Takes ownership right after each creation, since a failing QVERIFY or QCOMPARE returns
        // from the test early and would otherwise leak the widget.
        std::unique_ptr<SegmentedProgress> progress;
        if (bar == QLatin1String("deck")) {
            auto *deck = new ChapterProgress;
            progress.reset(deck);
            deck->setFills({1.0, 0.0, 0.0});
            QVERIFY(deck->animation()->state() != QAbstractAnimation::Running); // the first set shows at once
            deck->setFills({1.0, 1.0, 0.0});
        } else {
            auto *intro = new OnboardingProgress(3);
            progress.reset(intro);
            // Going from page 0 to page 1 of 3 fills segment 1, the same change the deck branch
            // makes with its second setFills.
            intro->setPage(1);
        }
        // No event loop has run since the change, so an easing segment 1 is still below its target
        // of 1.0, while a jump has already reached it.
        QCOMPARE(progress->animation()->state() == QAbstractAnimation::Running, eases);
        QCOMPARE(progress->target(1), 1.0);
        QCOMPARE(progress->fill(1) < 1.0, eases);
        QCOMPARE(progress->fill(0), 1.0);
        QCOMPARE(progress->fill(2), 0.0);
        QTRY_COMPARE(progress->fill(1), 1.0);
    }

    void segmentsFillFromTheStartSide_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void segmentsFillFromTheStartSide()
    {
        QFETCH(bool, rightToLeft);
        TestEnvironment env;
        ChapterProgress progress;
        progress.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        progress.resize(200, 16);
        progress.setFills({0.5, 0.0});
        // Two slots of 100, each a track of 96 followed by its gap; the first
        // slot is at the start side.
        const QRectF first = progress.segmentRect(0);
        const QRectF second = progress.segmentRect(1);
        QCOMPARE(first.width(), 96.0);
        // Right to left, slot 0 covers 100 to 200 and its gap of 4 lies on the left, so the track
        // starts at 104.
        QCOMPARE(first.left(), rightToLeft ? 104.0 : 0.0);
        QCOMPARE(second.left(), rightToLeft ? 4.0 : 100.0);

        const QImage picture = progress.grab().toImage();
        const int y = int(first.center().y());
        const QColor ink = learning::ink(false);
        const QColor track = learning::track(false);
        // The fill of 0.5 ends 48 into the track, so points 24 from either end are well clear of
        // the edge: x is 24 and 72 left to right, 176 and 128 right to left.
        const int startQuarter = int(rightToLeft ? first.right() - 24 : first.left() + 24);
        const int endQuarter = int(rightToLeft ? first.left() + 24 : first.right() - 24);
        QVERIFY(nearer(picture.pixelColor(startQuarter, y), ink, track));
        QVERIFY(nearer(picture.pixelColor(endQuarter, y), track, ink));
        QVERIFY(nearer(picture.pixelColor(int(second.center().x()), y), track, ink));
    }
};

QTEST_MAIN(SegmentedProgressTest)
#include "segmented_progress_test.moc"
