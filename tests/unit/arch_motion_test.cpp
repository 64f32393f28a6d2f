/*
 * Covers two animated widgets: the arch canvas, which must stand still on a fixed frame under a
 * test runner or with reduced motion, and the splash intro, whose clock drives its picture and its
 * haptics. Most splash cases place the clock by hand, as a fraction of the 2700 ms intro, so
 * nothing depends on real time. The runner's environment variable and the haptics observer are
 * shared by the whole process, so helper structs take them over for one case and give them up in
 * their destructors.
 */
#include "core/app_config.h"
#include "core/loc.h"
#include "test_environment.h"
#include "widgets/arch_echo_canvas.h"
#include "widgets/haptics.h"
#include "widgets/motion/arch_echo_scene.h"
#include "core/motion/motion_clock.h"
#include "widgets/zq_splash_intro.h"

#include <QTest>

namespace {
// Runs the body with the test runner's marker removed, then restores it.
struct OutsideTestRunner {
    // This initialiser runs before the constructor's body, so the value is read before it is
    // unset.
    QByteArray saved = qgetenv(ArchEchoCanvas::kTestRunnerVariable);
    OutsideTestRunner() { qunsetenv(ArchEchoCanvas::kTestRunnerVariable); }
    ~OutsideTestRunner()
    {
        // A null array means that the variable was not set before; putting it back as empty would
        // mark it as present.
        if (!saved.isNull())
            qputenv(ArchEchoCanvas::kTestRunnerVariable, saved);
    }
};
} // namespace

class ArchMotionTest : public QObject {
    Q_OBJECT

    struct HapticLog {
        QList<HapticFeedbackType> calls;
        HapticLog()
        {
            // The observer holds a pointer to this log, so the destructor must detach it. Cases
            // declare the log before the intro, so it outlives the intro that reports to it.
            Haptics::setObserver([this](HapticFeedbackType t) { calls << t; });
        }
        ~HapticLog() { Haptics::setObserver(nullptr); }
    };

private slots:
    void canvasIsFrozenUnderTheTestRunner()
    {
        TestEnvironment env;
        // Must be set before the canvas is built, since the canvas is expected to be frozen from
        // the start.
        qputenv(ArchEchoCanvas::kTestRunnerVariable, "1");
        ArchEchoCanvas canvas(false);
        QVERIFY(canvas.isStatic());
        // The frozen frame is a fixed point of the scene with the intro already complete: 3000 ms
        // is the intro clock's full length.
        QCOMPARE(canvas.sceneTime(), 2.6);
        QCOMPARE(canvas.introMs(), 3000.0);
        QVERIFY(!canvas.sceneClock()->isRunning());
    }

    void canvasRunsAndFreezesWhenMotionIsReduced()
    {
        TestEnvironment env;
        OutsideTestRunner outside;
        ArchEchoCanvas canvas(true);
        QVERIFY(!canvas.isStatic());
        QVERIFY(canvas.introClock()->isRunning());
        QVERIFY(canvas.sceneClock()->isRunning());
        QCOMPARE(canvas.introClock()->durationMs(), 3000);
        QCOMPARE(canvas.sceneClock()->durationMs(), 3600 * 1000);
        // The scene clock spans one hour, so a value of 0.5 stands for 1800 seconds.
        canvas.sceneClock()->setValue(0.5);
        QVERIFY(std::abs(canvas.sceneTime() - 1800) < 1e-6);
        // The canvas already exists and is running, so the new setting has to reach it through
        // changed(). It must then freeze at once on the same frame as under the test runner.
        env.display->reduce = true;
        emit env.display->changed();
        QVERIFY(canvas.isStatic());
        QCOMPARE(canvas.sceneTime(), 2.6);
        QCOMPARE(canvas.introMs(), 3000.0);
        QVERIFY(!canvas.sceneClock()->isRunning());
    }

    void canvasLightsJumpBackAfterTheHour()
    {
        // After the hour-long cycle the scene time starts again at 0.
        const QSizeF size(400, 500);
        // Both frames use an intro time of 3000 ms, so the scene time is the one thing that
        // differs between them.
        const auto atEnd = ArchEchoScene::frame(size, 3600, 3000, false);
        const auto atStart = ArchEchoScene::frame(size, 0, 3000, false);
        QVERIFY(std::abs(atStart.lights[0].position - 0.0) < 1e-9);
        QVERIFY(std::abs(atEnd.lights[0].position - atStart.lights[0].position) > 1e-3);
    }

    void splashReducedMotionShowsTheEndAndRegistersNoHaptics()
    {
        TestEnvironment env;
        // Set before the intro is built, so that it starts on its final frame and registers no
        // haptics; moving the clock to the end then stays silent.
        env.display->reduce = true;
        HapticLog log;
        ValueNotifier<bool> skip(false);
        ZQSplashIntro intro(Qt::black, &skip);
        QCOMPARE(intro.introTime(), 2700.0);
        QVERIFY(!intro.hapticsRegistered());
        intro.clock()->setValue(1.0);
        QVERIFY(log.calls.isEmpty());
    }

    void splashSkipJumpsToTheEndWithOneLightImpact()
    {
        TestEnvironment env;
        HapticLog log;
        ValueNotifier<bool> skip(false);
        ZQSplashIntro intro(Qt::black, &skip);
        QVERIFY(intro.clock()->isRunning());
        intro.clock()->stop();
        // This is 1000 ms into the intro, before the first haptic at 1700 ms, so the log must
        // still be empty.
        intro.clock()->setValue(1000.0 / 2700);
        QVERIFY(log.calls.isEmpty());
        skip.setValue(true);
        QCOMPARE(intro.clock()->value(), 1.0);
        QCOMPARE(intro.introTime(), 2700.0);
        QCOMPARE(log.calls, QList<HapticFeedbackType>{HapticFeedbackType::Light});
        // 0.5 is 1350 ms, so the way back to 1.0 passes the haptic at 1700 ms a second time and
        // must not repeat it.
        intro.clock()->setValue(0.5);
        intro.clock()->setValue(1.0);
        QCOMPARE(log.calls.size(), 1); // each at most once, and no click after a skip
    }

    void splashPlaysItsHapticsOnce()
    {
        TestEnvironment env;
        HapticLog log;
        ValueNotifier<bool> skip(false);
        ZQSplashIntro intro(Qt::black, &skip);
        intro.clock()->stop();
        // The two values enclose the moment of the first haptic: silent at 1699 ms, fired at
        // exactly 1700 ms.
        intro.clock()->setValue(1699.0 / 2700);
        QVERIFY(log.calls.isEmpty());
        intro.clock()->setValue(1700.0 / 2700);
        QCOMPARE(log.calls, QList<HapticFeedbackType>{HapticFeedbackType::Light});
        // The second haptic follows somewhere after 1700 ms, and the list also fixes the order of
        // the two.
        intro.clock()->setValue(1.0);
        QCOMPARE(log.calls, (QList<HapticFeedbackType>{HapticFeedbackType::Light, HapticFeedbackType::Selection}));
    }

    void splashSkipAlreadySetWaitsForAChange()
    {
        TestEnvironment env;
        // The intro reacts to the notifier changing to true. A value that was already true, or a
        // change to false, leaves it playing.
        ValueNotifier<bool> skip(true);
        ZQSplashIntro intro(Qt::black, &skip);
        QVERIFY(intro.clock()->isRunning());
        QVERIFY(intro.clock()->value() < 1.0);
        skip.setValue(false);
        QVERIFY(intro.clock()->value() < 1.0);
        skip.setValue(true);
        QCOMPARE(intro.clock()->value(), 1.0);
    }

    void splashScalesWithTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("scale");
        // The rows fit the shorter side divided by 390, limited to 0.85..1.15. For 300 the
        // quotient is about 0.77 and is raised to 0.85; for 500 it is about 1.28 and is cut to
        // 1.15.
        QTest::newRow("300") << QSize(300, 800) << 0.85;
        QTest::newRow("390") << QSize(600, 390) << 1.0;
        QTest::newRow("500") << QSize(900, 500) << 1.15;
    }
    void splashScalesWithTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(double, scale);
        TestEnvironment env;
        QWidget host;
        host.resize(window);
        ValueNotifier<bool> skip(false);
        // The host is resized first because the scale is expected to follow from its size. The
        // host also owns the intro.
        auto *intro = new ZQSplashIntro(Qt::black, &skip, &host);
        QVERIFY(std::abs(intro->scale() - scale) < 1e-9);
        // The column is laid out unscaled and the size hint applies the scale, so rounding may
        // cost a pixel.
        const QSizeF natural = intro->columnLayout().size;
        QVERIFY(std::abs(intro->sizeHint().width() - std::ceil(natural.width() * scale)) <= 1);
    }

    void splashWordmarkStaysLeftToRightInArabic()
    {
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        ValueNotifier<bool> skip(false);
        ZQSplashIntro intro(Qt::black, &skip);
        intro.setLayoutDirection(Qt::RightToLeft);
        const auto layout = intro.columnLayout();
        QCOMPARE(int(layout.letters.size()), 8);
        // Each letter must start to the right of the one before, although both the language and
        // the widget's direction are right to left.
        for (size_t i = 1; i < layout.letters.size(); ++i)
            QVERIFY(layout.letters[i].left() > layout.letters[i - 1].left());
        QVERIFY(layout.tagline.width() <= 243.85);
        QCOMPARE(intro.accessibleName(), Loc::tr("appName") + ". " + Loc::tr("splashTagline"));
    }
};

QTEST_MAIN(ArchMotionTest)
#include "arch_motion_test.moc"
