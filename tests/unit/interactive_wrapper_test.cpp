/*
 * Drives AppleInteractiveWrapper with mouse, keyboard and hover events and checks its taps,
 * haptics, scale and tint. Fixture builds a window with a focusable label above the wrapper, with
 * or without a tap action and reduced motion, and counts what the wrapper reports. Tests then set
 * the press clock by hand to look at the scale at a chosen moment, instead of waiting for the
 * animation. Tests that only use the pointer wait for the window to be exposed; those that move
 * the focus wait for it to be active.
 */
#include "core/design/app_theme.h"
#include "test_environment.h"
#include "widgets/apple_interactive_wrapper.h"
#include "widgets/haptics.h"
#include "core/motion/motion_clock.h"
#include "widgets/motion/motion_effect.h"
#include "core/motion/motion_math.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

class InteractiveWrapperTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before the window, so it is set up before the widgets and outlives them.
        TestEnvironment env;
        QWidget window;
        AppleInteractiveWrapper *wrapper = nullptr;
        QLabel *content = nullptr;
        int taps = 0;
        QList<HapticFeedbackType> haptics;
        explicit Fixture(bool withTap, bool reduce = false)
        {
            // Set before the wrapper is made, so it starts out under the wanted motion setting.
            env.display->reduce = reduce;
            // The observer is global and holds a pointer to this fixture, so the destructor has to
            // take it out again.
            Haptics::setObserver([this](HapticFeedbackType t) { haptics << t; });
            AppTheme::applyTo(&window, false);
            auto *layout = new QVBoxLayout(&window);
            auto *before = new QLabel("before");
            // A label takes no focus by default; this one needs it to be the place Tab starts
            // from.
            before->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(before);
            content = new QLabel("card");
            content->setMinimumSize(120, 60);
            AppleInteractiveWrapper::Options o;
            // Left unset, the wrapper has no action, which is the case withoutActionItIsInert()
            // checks.
            if (withTap)
                o.onTap = [this] { ++taps; };
            o.pressedScale = 0.94;
            o.semanticsLabel = "Open card";
            wrapper = new AppleInteractiveWrapper(content, o);
            layout->addWidget(wrapper);
            window.resize(300, 200);
            window.show();
            before->setFocus();
        }
        ~Fixture() { Haptics::setObserver(nullptr); }
    };

private slots:
    void pressShrinksAndReleaseTapsOnce()
    {
        Fixture f(true);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::mousePress(f.wrapper, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(f.wrapper->pressClock()->isRunning());
        QCOMPARE(f.wrapper->pressClock()->durationMs(), 110);
        // Jumps to the end of the press, so the full scale can be read without waiting 110 ms.
        f.wrapper->pressClock()->setValue(1.0);
        QVERIFY(std::abs(f.wrapper->currentScale() - 0.94) < 1e-9);
        // The scale reaches the content through its graphics effect, so both have to agree.
        QCOMPARE(qobject_cast<MotionEffect *>(f.content->graphicsEffect())->scale(), f.wrapper->currentScale());
        QCOMPARE(f.taps, 0);
        QTest::mouseRelease(f.wrapper, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(f.taps, 1);
        // One light haptic for press and release together, not one for each.
        QCOMPARE(f.haptics, QList<HapticFeedbackType>{HapticFeedbackType::Light});
        // Restores over 140 ms (the clock runs backwards from 1 over that time).
        QVERIFY(f.wrapper->pressClock()->isRunning());
        f.wrapper->pressClock()->setValue(0.5);
        // Halfway back, the shrink of 0.06 (1 - 0.94) is weighted by the eased clock value and not
        // by 0.5 itself.
        QVERIFY(std::abs(f.wrapper->currentScale() - (1 - 0.06 * MotionMath::easeOutCubic(0.5))) < 1e-9);
    }

    void releaseOutsideDoesNotTap()
    {
        Fixture f(true);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::mousePress(f.wrapper, Qt::LeftButton, {}, QPoint(10, 10));
        // Left of and above the wrapper, so the release ends the press without a tap.
        QTest::mouseRelease(f.wrapper, Qt::LeftButton, {}, QPoint(-30, -30));
        QCOMPARE(f.taps, 0);
    }

    void keyboardActivatesAndShowsTheRing_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("space") << int(Qt::Key_Space);
    }
    void keyboardActivatesAndShowsTheRing()
    {
        QFETCH(int, key);
        Fixture f(true);
        // Active, not just exposed: keyboard focus only moves to a widget in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QTest::keyClick(&f.window, Qt::Key_Tab);
        QTRY_VERIFY(f.wrapper->hasFocus());
        QVERIFY(f.wrapper->focused());
        QTest::keyClick(f.wrapper, Qt::Key(key));
        QCOMPARE(f.taps, 1);
        QCOMPARE(f.wrapper->accessibleName(), QStringLiteral("Open card"));
        QCOMPARE(f.wrapper->cursor().shape(), Qt::PointingHandCursor);
    }

    void withoutActionItIsInert()
    {
        Fixture f(false);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        // No focus policy means Tab passes the wrapper by, as the key press below confirms.
        QCOMPARE(f.wrapper->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(&f.window, Qt::Key_Tab);
        QVERIFY(!f.wrapper->hasFocus());
        // Sent by hand, so the test doesn't depend on where the real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(f.wrapper, &enter);
        QVERIFY(!f.wrapper->hovered());
        QCOMPARE(f.wrapper->hoverAmount(), 0.0);
        QTest::mousePress(f.wrapper, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!f.wrapper->pressClock()->isRunning());
        QVERIFY(f.haptics.isEmpty());
    }

    void reducedMotionNeverScalesAndSwitchesTheTintAtOnce()
    {
        Fixture f(true, true);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::mousePress(f.wrapper, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!f.wrapper->pressClock()->isRunning());
        // Even with the clock forced to its end the scale stays 1.0, so reduced motion has to hold
        // in the scale itself and not only by leaving the clock stopped.
        f.wrapper->pressClock()->setValue(1.0);
        QCOMPARE(f.wrapper->currentScale(), 1.0);
        QTest::mouseRelease(f.wrapper, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(f.taps, 1);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(f.wrapper, &enter);
        // Read straight after the event, with no wait: the tint has to jump and not fade.
        QCOMPARE(f.wrapper->hoverAmount(), 1.0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.wrapper, &leave);
        QCOMPARE(f.wrapper->hoverAmount(), 0.0);
    }

    void hoverTintAnimates()
    {
        Fixture f(true);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(f.wrapper, &enter);
        QVERIFY(f.wrapper->hovered());
        // Below 1 right after entering shows that the tint fades in; the retry below waits for it
        // to finish.
        QVERIFY(f.wrapper->hoverAmount() < 1.0);
        QTRY_COMPARE(f.wrapper->hoverAmount(), 1.0);
    }
};

QTEST_MAIN(InteractiveWrapperTest)
#include "interactive_wrapper_test.moc"
