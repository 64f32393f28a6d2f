/*
 * Runs the start-up sequence against fakes and checks which application the frame holds
 * afterwards: the normal app or the failure screen. A test first sets the fakes' behaviour, then
 * awaits Startup::run, and only then reads the frame and the process-wide state (locale, theme,
 * font scale, web runtime message). Failures of the web runtime and slow preferences let start-up
 * go on, while a failed cloud or a refused data folder ends in the failure screen. The retry tests
 * go on from that screen and count cloud initialisations to show which attempts really ran.
 */
#include "core/app_config.h"
#include "core/app_frame.h"
#include "core/conversation_font_scale.h"
#include "core/loc.h"
#include "assembly/startup.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "fake_app_paths.h"
#include "platform/native_services.h"
#include "services/language_gate.h"
#include "screens/initialization_failure_app.h"
#include "services/update/desktop_update_installer.h"
#include "services/desktop_web_view_runtime.h"
#include "test_environment.h"
#include "widgets/release_error_surface.h"

#include <QPushButton>
#include <QTest>

namespace {
// A fake that hangs holds its step for 40 ms at most, so the time limit paths can be tested with
// real timers. Delays in the tests are chosen around this number: 20 ms finishes within it, 150 ms
// does not.
StartupLimits fastLimits()
{
    StartupLimits l;
    l.webRuntimeMs = 40;
    l.configMs = 40;
    l.preferencesMs = 40;
    l.cloudMs = 40;
    l.retryMs = 40;
    return l;
}

// Null when the frame holds another application, so callers check the result before they use it.
InitializationFailureApp *failureApp(AppFrame &frame)
{
    return qobject_cast<InitializationFailureApp *>(frame.application());
}
} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    // All three fakes append to one list, so the comparison proves the order between the services
    // and that each was reached exactly once.
    void runsStepsInOrderAndShowsRootView()
    {
        TestEnvironment env;
        QStringList log;
        env.web->eventLog = &log;
        env.preferences->eventLog = &log;
        env.cloud->eventLog = &log;
        AppFrame frame;
        awaitTask(Startup::run(&frame, fastLimits()));
        QCOMPARE(log, (QStringList{"web", "preferences", "cloud"}));
        QVERIFY(qobject_cast<ZarqelinApp *>(frame.application()));
        QVERIFY(!DesktopWebViewRuntime::unavailableMessage.has_value());
        QVERIFY(ReleaseErrorSurface::installed());
    }

    void webRuntimeProblemsSetTheMessageAndGoOn_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::addColumn<bool>("fail");
        QTest::newRow("never ready") << true << false;
        QTest::newRow("fails") << false << true;
    }
    // A runtime that hangs and one that fails must end alike: the message is set, the cloud is
    // still initialised once and the normal app appears.
    void webRuntimeProblemsSetTheMessageAndGoOn()
    {
        QFETCH(bool, hang);
        QFETCH(bool, fail);
        TestEnvironment env;
        env.web->hang = hang;
        env.web->fail = fail;
        AppFrame frame;
        awaitTask(Startup::run(&frame, fastLimits()));
        QCOMPARE(DesktopWebViewRuntime::unavailableMessage.value_or(QString()), Startup::kWebRuntimeUnavailable);
        QCOMPARE(env.cloud->initCalls, 1);
        QVERIFY(qobject_cast<ZarqelinApp *>(frame.application()));
    }

    // The failing web runtime would give its own message, as the test above shows; finding "first"
    // afterwards proves that a message already set is not overwritten.
    void earlierUnavailableMessageWins()
    {
        TestEnvironment env;
        env.web->fail = true;
        DesktopWebViewRuntime::unavailableMessage = QStringLiteral("first");
        AppFrame frame;
        awaitTask(Startup::run(&frame, fastLimits()));
        QCOMPARE(DesktopWebViewRuntime::unavailableMessage.value_or(QString()), QStringLiteral("first"));
    }

    // The range runs from 0.85 to 1.6, so 2.0 becomes 1.6 and 0.5 becomes 0.85. An absent value
    // gives 1.0, whereas a value of the wrong type leaves the scale as it was before start-up.
    void fontScaleIsReadAndClamped_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("above range") << QVariant(2.0) << 1.6;
        QTest::newRow("below range") << QVariant(0.5) << 0.85;
        QTest::newRow("inside range") << QVariant(1.25) << 1.25;
        QTest::newRow("absent") << QVariant() << 1.0;
        QTest::newRow("integer") << QVariant(qint64(1)) << 1.0;
        QTest::newRow("wrong type keeps value") << QVariant(QStringLiteral("big")) << 1.3;
    }
    void fontScaleIsReadAndClamped()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, expected);
        TestEnvironment env;
        // No stored value in the table leads to 1.3, so it can only remain if start-up left the
        // scale alone. This tells the "absent" row, which must move to 1.0, from the "wrong type"
        // row.
        ConversationFontScale::set(1.3);
        // An invalid QVariant stands for a missing key, so nothing is inserted for it.
        if (stored.isValid())
            env.preferences->values.insert(QStringLiteral("velmora_font_zoom_level"), stored);
        AppFrame frame;
        awaitTask(Startup::run(&frame, fastLimits()));
        QCOMPARE(ConversationFontScale::value(), expected);
    }

    // The stored values all differ from what is expected at the end, so any of them leaking
    // through after the time limit would fail the test.
    void slowConfigurationKeepsDefaultsAndSkipsFontScale()
    {
        TestEnvironment env;
        env.preferences->values.insert(QStringLiteral("app_locale"), QStringLiteral("ar"));
        env.preferences->values.insert(QStringLiteral("app_theme_mode"), QStringLiteral("dark"));
        env.preferences->values.insert(QStringLiteral("velmora_font_zoom_level"), 1.5);
        env.preferences->hangLoad = true;
        // Neither the 1.0 of an absent value nor the stored 1.5: still reading 0.9 later shows
        // that the font scale step did not run at all.
        ConversationFontScale::set(0.9);
        AppFrame frame;
        QElapsedTimer t;
        t.start();
        awaitTask(Startup::run(&frame, fastLimits()));
        // Far above the sum of the 40 ms limits, so a slow machine passes, yet a start-up that
        // waits on the hanging load does not.
        QVERIFY(t.elapsed() < 2000);
        QCOMPARE(AppConfig::localeNotifier().value(), QStringLiteral("id"));
        QCOMPARE(AppConfig::themeNotifier().value(), ThemeMode::System);
        QCOMPARE(ConversationFontScale::value(), 0.9);
        QCOMPARE(env.cloud->initCalls, 1);
    }

    // The mode travels as an int and is cast back in the test, which spares the enum a data column
    // type of its own.
    void cloudFailureShowsFailureApp_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("messageKey");
        QTest::newRow("unsupported, id") << int(FakeCloudApp::Mode::Unsupported) << "id" << "deviceNotSupportedTitle"
                                         << "deviceNotSupportedMessage";
        QTest::newRow("error, en") << int(FakeCloudApp::Mode::Fail) << "en" << "cannotConnectTitle"
                                   << "cannotConnectMessage";
        QTest::newRow("time limit, ar") << int(FakeCloudApp::Mode::Hang) << "ar" << "cannotConnectTitle"
                                        << "cannotConnectMessage";
    }
    void cloudFailureShowsFailureApp()
    {
        QFETCH(int, mode);
        QFETCH(QString, language);
        QFETCH(QString, titleKey);
        QFETCH(QString, messageKey);
        TestEnvironment env;
        env.cloud->mode = FakeCloudApp::Mode(mode);
        env.preferences->values.insert(QStringLiteral("app_locale"), language);
        AppFrame frame;
        awaitTask(Startup::run(&frame, fastLimits()));
        InitializationFailureApp *failure = failureApp(frame);
        QVERIFY(failure);
        // Loc::tr is called after start-up, so it answers in the language that start-up took from
        // the stored locale.
        QCOMPARE(failure->title(), Loc::tr(titleKey));
        QCOMPARE(failure->message(), Loc::tr(messageKey));
        QVERIFY(failure->title() != titleKey); // the row exists in the table
        QVERIFY(failure->retryButton()->isEnabled());
        // The same text is expected in all three rows: the button does not follow the language.
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Coba lagi"));
        // The release error view comes only with a started cloud back end.
        QVERIFY(!ReleaseErrorSurface::installed());
    }

    // The first attempt fails and counts one initialisation. The retry is then started three
    // times, two of them while it is busy, and the count must end at 2, not 4.
    void retryRunsOnceAtATimeAndRecovers()
    {
        TestEnvironment env;
        env.cloud->mode = FakeCloudApp::Mode::Fail;
        AppFrame frame;
        awaitTask(Startup::run(&frame, fastLimits()));
        // A QPointer becomes null if the screen is deleted, which can happen once the frame moves
        // on to the normal app.
        QPointer<InitializationFailureApp> failure = failureApp(frame);
        QVERIFY(failure);
        QCOMPARE(env.cloud->initCalls, 1);

        env.cloud->mode = FakeCloudApp::Mode::Succeed;
        // Long enough to keep the retry open during the calls below, and short enough to finish
        // within its 40 ms limit.
        env.cloud->delayMs = 20;
        failure->retryButton()->click();
        QVERIFY(failure->busy());
        QVERIFY(!failure->retryButton()->isEnabled());
        failure->retryButton()->click(); // ignored while busy
        failure->retry();                // and so is a direct second call
        QTRY_VERIFY(qobject_cast<ZarqelinApp *>(frame.application()));
        QCOMPARE(env.cloud->initCalls, 2);
    }

    void failedRetryStaysAndEnablesButtonAgain()
    {
        TestEnvironment env;
        env.cloud->mode = FakeCloudApp::Mode::Fail;
        AppFrame frame;
        awaitTask(Startup::run(&frame, fastLimits()));
        InitializationFailureApp *failure = failureApp(frame);
        QVERIFY(failure);
        env.cloud->mode = FakeCloudApp::Mode::Hang; // the retry's own limit ends it
        awaitTask(failure->retry());
        // The same object must still be there: a failed retry keeps the screen instead of building
        // a new one.
        QCOMPARE(failureApp(frame), failure);
        QVERIFY(!failure->busy());
        QVERIFY(failure->retryButton()->isEnabled());
    }

    // The time limit stops the waiting, not the attempt itself. The fake finishes at about 150 ms,
    // after the failure screen is up, and the retry then uses that result, so the count stays at
    // 1.
    void retrySkipsInitialisationWhenLateAttemptFinished()
    {
        TestEnvironment env;
        env.cloud->delayMs = 150; // finishes after the 40 ms limit
        AppFrame frame;
        awaitTask(Startup::run(&frame, fastLimits()));
        InitializationFailureApp *failure = failureApp(frame);
        QVERIFY(failure);
        // The retry must come after the late finish; started earlier, it would test a different
        // case.
        QTRY_VERIFY(env.cloud->hasDefaultApp());
        awaitTask(failure->retry());
        QVERIFY(qobject_cast<ZarqelinApp *>(frame.application()));
        QCOMPARE(env.cloud->initCalls, 1);
    }

    // A data folder that another user could change: start-up stops before
    // the web runtime, the preferences, the cloud and the updates folder,
    // and says why in the system's language (the stored one cannot be read).
    void refusedDataFolderStopsStartUp_data()
    {
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("language");
        QTest::newRow("Indonesian system") << "id_ID" << "id";
        QTest::newRow("English system") << "en_GB" << "en";
        QTest::newRow("Arabic system") << "ar_EG" << "ar";
    }
    void refusedDataFolderStopsStartUp()
    {
        QFETCH(QString, systemLocale);
        QFETCH(QString, language);
        TestEnvironment env;
        QStringList log;
        env.web->eventLog = &log;
        env.preferences->eventLog = &log;
        env.cloud->eventLog = &log;
        LanguageGate::setSystemLocaleForTests(QLocale(systemLocale));
        const QString refused = QStringLiteral("/home/other/.local/share/Zarqelin");
        // The app's own folder lies below the refused one, so the test can tell that the message
        // names the folder refused and not the one asked for.
        auto paths = std::make_shared<FakeAppPaths>(QStringLiteral("/home/other/.local/share/Zarqelin/Zarqelin AI"));
        paths->refused = refused;
        NativeServices::instance().paths = paths;
        // The counter belongs to the whole process and may hold calls from earlier tests, so only
        // the difference counts.
        const int confirmsBefore = DesktopUpdateInstaller::confirmCalls();

        AppFrame frame;
        frame.resize(400, 600);
        const QString warning = QStringLiteral("[Zarqelin] Start-up stopped: the data folder is refused at ") + refused;
        // Must be registered before start-up runs. Qt also fails the test if the expected warning
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        awaitTask(Startup::run(&frame, fastLimits()));
        frame.show();
        InitializationFailureApp *failure = failureApp(frame);
        QVERIFY(failure);
        QCOMPARE(log, QStringList());
        QCOMPARE(env.cloud->initCalls, 0);
        QCOMPARE(Loc::language(), language);
        QCOMPARE(failure->title(), Loc::tr(QStringLiteral("dataFolderRefusedTitle")));
        QVERIFY(failure->title() != QLatin1String("dataFolderRefusedTitle"));
        // The message names the folder, which may break after any slash.
        QString message = failure->message();
        // Takes out the zero-width space and the two direction isolate marks (U+2066 and U+2069),
        // which are invisible but would break up the plain path searched for below.
        message.remove(QChar(0x200B)).remove(QChar(0x2066)).remove(QChar(0x2069));
        // The spaces on both sides make sure that the path ends there and is not just the
        // beginning of a longer one.
        QVERIFY2(message.contains(QLatin1Char(' ') + refused + QLatin1Char(' ')), qPrintable(message));
        // Nothing to retry: the folder must be put right first.
        QVERIFY(!failure->retryButton());
        QVERIFY(failure->findChildren<QPushButton *>().isEmpty());
        // Gives the shown frame time to paint, so that a request for confirmation would have been
        // counted by now.
        QTest::qWait(30);
        QCOMPARE(DesktopUpdateInstaller::confirmCalls(), confirmsBefore);
    }

    void firstFrameAsksForUpdateConfirmationOnce()
    {
        TestEnvironment env;
        env.cloud->mode = FakeCloudApp::Mode::Fail; // the failure app counts as a first frame too
        const int before = DesktopUpdateInstaller::confirmCalls();
        AppFrame frame;
        frame.resize(400, 600);
        awaitTask(Startup::run(&frame, fastLimits()));
        frame.show();
        QTRY_COMPARE(DesktopUpdateInstaller::confirmCalls(), before + 1);
        // A second paint must not ask again; the wait lets that paint happen before the count is
        // read.
        frame.update();
        QTest::qWait(30);
        QCOMPARE(DesktopUpdateInstaller::confirmCalls(), before + 1);
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
