/*
 * Checks the loader's captions, timer, clocks, colours and cancel button. A message is first
 * resolved into a list of stages; with more than one stage a timer steps through them and stops on
 * the last, while separate clocks drive the wave and the entrance. The language comes from the
 * shared locale notifier and reduced motion from the test display, so tests that depend on them
 * set them before they build the loader. The stage interval is static too and is put back after
 * each test.
 */
#include "core/app_config.h"
#include "core/app_copy.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/loc.h"
#include "test_environment.h"
#include "widgets/app_loader.h"
#include "core/motion/motion_clock.h"
#include "core/motion/motion_math.h"

#include <QAbstractButton>
#include <QTest>

class AppLoaderTest : public QObject {
    Q_OBJECT

    static AppLoader::Options branded(std::optional<QString> message)
    {
        // `branded` keeps its default here. An empty optional as message asks for the default
        // stages, which is not the same as a blank message.
        AppLoader::Options o;
        o.title = QStringLiteral("Fiqh");
        o.message = std::move(message);
        return o;
    }

private slots:
    // QTest calls this after each test and each row, also after a failure, so a short interval
    // cannot leak into the next test.
    void cleanup() { AppLoader::setStageIntervalForTests(AppLoader::kStageMs); }

    void stagesFollowTheMessage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<QStringList>("expected");
        // An invalid QVariant stands for no message and becomes `nullopt` in the test.
        const QVariant none;
        QTest::newRow("custom message: one stage") << "en" << QVariant("  Opening notebook ") << QStringList{"Opening notebook"};
        QTest::newRow("no message, English") << "en" << none
                                             << QStringList{"Loading reference books…", "Preparing study session…",
                                                            "Syncing AI assistant…"};
        QTest::newRow("no message, Arabic") << "ar" << none
                                            << QStringList{"جارٍ تحميل كتب المراجع…", "تهيئة جلسة المطالعة…",
                                                           "مزامنة المساعد الذكي…"};
        // A blank message is still a message: trimmed, it becomes an empty first caption and the
        // two other default stages follow.
        QTest::newRow("empty message: empty first caption")
            << "id" << QVariant("   ") << QStringList{"", "Menyiapkan sesi belajar…", "Menyelaraskan asisten AI…"};
    }
    void stagesFollowTheMessage()
    {
        QFETCH(QString, language);
        QFETCH(QVariant, message);
        QFETCH(QStringList, expected);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(language);
        const std::optional<QString> m = message.isValid() ? std::optional<QString>(message.toString()) : std::nullopt;
        QCOMPARE(AppLoader::resolveStages(m), expected);
    }

    void standardMessageGivesTheDefaultStagesWithItFirst()
    {
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        const QString standard = Loc::tr(QStringLiteral("loadingReferences"));
        // Once trimmed, the text equals the standard message, so all three stages come back
        // instead of the single stage a custom message gets.
        const QStringList stages = AppLoader::resolveStages(QStringLiteral(" ") + standard + QStringLiteral("\n"));
        QCOMPARE(stages.size(), 3);
        QCOMPARE(stages[0], standard);
        QCOMPARE(stages[1], QStringLiteral("Menyiapkan sesi belajar…"));
        // Without a message the Indonesian first default is the common loading text.
        QCOMPARE(AppLoader::resolveStages(std::nullopt)[0], AppCopy::loadingReferences());
    }

    void singleStageStartsNoTimer()
    {
        TestEnvironment env;
        AppLoader loader(branded(QStringLiteral("Opening notebook")));
        // A single stage leaves nothing to step to.
        QVERIFY(!loader.stageTimerActive());
        QCOMPARE(loader.caption(), QStringLiteral("Opening notebook"));
    }

    void defaultStagesStepOnceEachAndStayOnTheLast()
    {
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        // Set before the loader is built, because the timer already runs after construction. 150
        // ms leave time to check stage 0 before the first step.
        AppLoader::setStageIntervalForTests(150);
        AppLoader loader(branded(std::nullopt));
        QVERIFY(loader.stageTimerActive());
        QCOMPARE(loader.stageIndex(), 0);
        QCOMPARE(loader.caption(), QStringLiteral("Loading reference books…"));
        QTRY_COMPARE(loader.stageIndex(), 1);
        QTRY_COMPARE(loader.stageIndex(), 2);
        // The timer stops after the last stage, so the index stays at 2 and does not wrap.
        QTRY_VERIFY(!loader.stageTimerActive());
        QCOMPARE(loader.caption(), QStringLiteral("Syncing AI assistant…"));
        // A language change swaps the texts without resetting the stage.
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        QCOMPARE(loader.stageIndex(), 2);
        QCOMPARE(loader.caption(), QStringLiteral("مزامنة المساعد الذكي…"));
    }

    void clocksOfBothForms()
    {
        TestEnvironment env;
        AppLoader brandedLoader(branded(std::nullopt));
        QCOMPARE(brandedLoader.waveClock()->durationMs(), 5027);
        QCOMPARE(brandedLoader.entranceClock()->durationMs(), 1700);
        AppLoader::Options compact;
        compact.branded = false;
        AppLoader compactLoader(compact);
        QCOMPARE(compactLoader.waveClock()->durationMs(), 1800);
        // The compact form has no message either, yet it steps through no stages.
        QVERIFY(!compactLoader.stageTimerActive());
    }

    void waveRunsOnlyWhileShown()
    {
        TestEnvironment env;
        AppLoader loader(branded(std::nullopt));
        QVERIFY(!loader.waveClock()->isRunning()); // not shown yet
        loader.resize(400, 400);
        loader.show();
        // `show` delivers the show event before it returns, so the clock can be checked without
        // running the event loop.
        QVERIFY(loader.waveClock()->isRunning());
        loader.hide();
        QVERIFY(!loader.waveClock()->isRunning());
        loader.show();
        QVERIFY(loader.waveClock()->isRunning());
    }

    void reducedMotionShowsTheEmblemAtOnceAndStillSteps()
    {
        TestEnvironment env;
        // Set before the loader is built and shown. The wave then stays still and the entrance
        // jumps to its end, while the captions still change.
        env.display->reduce = true;
        AppLoader::setStageIntervalForTests(20);
        AppLoader loader(branded(std::nullopt));
        loader.resize(400, 400);
        loader.show();
        QVERIFY(!loader.waveClock()->isRunning());
        QCOMPARE(loader.entranceClock()->value(), 1.0);
        QCOMPARE(loader.emblemProgress(), 1.0);
        QTRY_COMPARE(loader.stageIndex(), 2);
    }

    void emblemEntersInTheFirstPartOfTheEntrance()
    {
        TestEnvironment env;
        AppLoader loader(branded(std::nullopt));
        loader.entranceClock()->setValue(0.0);
        QCOMPARE(loader.emblemProgress(), 0.0);
        loader.entranceClock()->setValue(0.275);
        // The emblem uses the first 0.55 of the entrance: 0.275 / 0.55 = 0.5, which is then eased.
        // The tolerance allows for rounding in the division.
        QVERIFY(std::abs(loader.emblemProgress() - MotionMath::easeOutCubic(0.5)) < 1e-9);
        loader.entranceClock()->setValue(0.55); // 935 ms
        QCOMPARE(loader.emblemProgress(), 1.0);
    }

    void coloursAndLabel_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("muted");
        QTest::newRow("light") << false << QColor(0x171717) << QColor(0x606060);
        QTest::newRow("dark") << true << QColor(0xF5F5F5) << QColor(0xB8B8B8);
    }
    void coloursAndLabel()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, accent);
        QFETCH(QColor, muted);
        TestEnvironment env;
        QWidget root;
        AppTheme::applyTo(&root, dark);
        AppLoader::Options o;
        auto *loader = new AppLoader(o, &root);
        QCOMPARE(loader->accent(), accent);
        QCOMPARE(loader->mutedColor(), muted);
        QCOMPARE(loader->accessibleLabel(), Loc::tr(QStringLiteral("loadingProcess")));
        // A colour set by hand takes precedence over the accent of the theme.
        loader->setColor(QColor(0x123456));
        QCOMPARE(loader->accent(), QColor(0x123456));
        // Without a title the label is the general loading text; a title replaces it.
        loader->setTitle(QStringLiteral("Fiqh"));
        QCOMPARE(loader->accessibleLabel(), Loc::text(QStringLiteral("Fiqh")));
    }

    void cancelRunsTheAction()
    {
        TestEnvironment env;
        int cancelled = 0;
        AppLoader::Options o;
        o.onCancel = [&] { ++cancelled; };
        AppLoader loader(o);
        // The button exists only when a callback is given, as the second loader shows.
        QVERIFY(loader.cancelButton());
        QCOMPARE(loader.cancelButton()->text(), Loc::tr(QStringLiteral("cancel")));
        loader.cancelButton()->click();
        QCOMPARE(cancelled, 1);
        AppLoader::Options none;
        AppLoader withoutCancel(none);
        QVERIFY(!withoutCancel.cancelButton());
    }
};

QTEST_MAIN(AppLoaderTest)
#include "app_loader_test.moc"
