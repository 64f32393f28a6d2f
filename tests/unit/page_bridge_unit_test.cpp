/*
 * Drives the application's side of the page bridge through a fake page that records handlers and
 * evaluated scripts, and compares the scripts it builds with expected text. Calls from the page
 * enter through callHandlerFromPage(), pass the check of the page's address, and come out as a
 * JSON reply, a signal or a further script. Calls to the page go the other way, with the fake's
 * evaluator supplying the answer or the failure. A test therefore sets currentUrl and creates its
 * signal spies before it calls a handler, and attaches the bridge first.
 */
#include "coro_test.h"
#include "fake_page_controller.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "widgets/room/page_bridge.h"
#include "widgets/room/page_scripts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// The application's side of the page bridge with a recording page, and the
// scripts it builds.
class PageBridgeUnitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private slots:
    void init()
    {
        // Qt Test runs this before each test function and each data row, so no row inherits the
        // clock or other state of the environment before it.
        env = std::make_unique<TestEnvironment>();
        TestHosts::install();
    }
    // Assigning in init() alone would build the new environment before destroying the old one; the
    // reset here keeps two from existing at once.
    void cleanup() { env.reset(); }

    void handlersAreRegisteredAndRemovedInTheirOrders()
    {
        FakePageController page;
        PageBridge bridge(&page);
        bridge.attach();
        // The lists are compared with their order. Removal follows neither the order of
        // registration nor its reverse, so changing either sequence in the bridge fails here.
        QCOMPARE(page.handlerNames, (QStringList{"zqCopiedAnswer", "zqChatLimitState", "zqAnswerState", "zqAnswerChunk",
                                                 "zqStopRequested", "zqDismissMenu"}));
        bridge.release();
        QCOMPARE(page.removedHandlers, (QStringList{"zqCopiedAnswer", "zqAnswerState", "zqAnswerChunk", "zqDismissMenu",
                                                    "zqStopRequested", "zqChatLimitState"}));
        QVERIFY(page.handlers.isEmpty());
    }

    void theNotebookAddressDecides_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("notebook") << "https://notebook.provider.test/notebook/1" << true;
        QTest::newRow("second notebook host") << "https://notebook.alt.test/" << true;
        // Scheme and port count as well as the host: this row and the next use an accepted host
        // and are still refused.
        QTest::newRow("other port") << "https://notebook.provider.test:8443/notebook/1" << false;
        QTest::newRow("plain http") << "http://notebook.provider.test/notebook/1" << false;
        QTest::newRow("sign-in page") << "https://accounts.provider.test/signin" << false;
        QTest::newRow("no page") << "" << false;
    }
    void theNotebookAddressDecides()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        FakePageController page;
        page.currentUrl = QUrl(address);
        PageBridge bridge(&page);
        bridge.attach();
        // A spy records only what is emitted after its creation, so both must exist before the
        // handler is called.
        QSignalSpy dismissed(&bridge, &PageBridge::dismissMenuRequested);
        QSignalSpy refused(&bridge, &PageBridge::callRefused);
        // A refused call is still answered, with false, and shows up as one callRefused signal in
        // place of the request's own signal.
        QCOMPARE(awaitTask(page.callHandlerFromPage(QStringLiteral("zqDismissMenu"), {})), QJsonValue(accepted));
        QCOMPARE(dismissed.size(), accepted ? 1 : 0);
        QCOMPARE(refused.size(), accepted ? 0 : 1);
    }

    void limitArgumentsAreRead_data()
    {
        QTest::addColumn<QJsonValue>("argument");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QString>("reset");
        // The time is trimmed before it is reported, so the spaces around 10:30 PM disappear and a
        // time of blanks becomes empty.
        QTest::newRow("limited with time") << QJsonValue(QJsonObject{{"limited", true}, {"resetTime", " 10:30 PM "}}) << true << "10:30 PM";
        QTest::newRow("blank time") << QJsonValue(QJsonObject{{"limited", true}, {"resetTime", "  "}}) << true << "";
        // A time sent along with limited = false is dropped, so the receiver cannot show a reset
        // time for a limit that is not there.
        QTest::newRow("not limited keeps no time") << QJsonValue(QJsonObject{{"limited", false}, {"resetTime", "10:00"}}) << false << "";
        // The string "yes" would be true in JavaScript, but only a JSON true counts as limited.
        QTest::newRow("truthy is not true") << QJsonValue(QJsonObject{{"limited", "yes"}}) << false << "";
        QTest::newRow("not a map") << QJsonValue(QStringLiteral("limited")) << false << "";
    }
    void limitArgumentsAreRead()
    {
        QFETCH(QJsonValue, argument);
        QFETCH(bool, limited);
        QFETCH(QString, reset);
        FakePageController page;
        page.currentUrl = QUrl(QStringLiteral("https://notebook.provider.test/notebook/1"));
        PageBridge bridge(&page);
        bridge.attach();
        QSignalSpy reported(&bridge, &PageBridge::chatLimitReported);
        awaitTask(page.callHandlerFromPage(QStringLiteral("zqChatLimitState"), QJsonArray{argument}));
        // Malformed arguments are reported too, as not limited, so one signal is expected in each
        // row.
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.at(0).at(0).toBool(), limited);
        QCOMPARE(reported.at(0).at(1).toString(), reset);
        // The page's class follows, in every case.
        QTRY_COMPARE(page.evaluated.size(), 1);
        // The compare above polls because the script may run after the handler has replied. It
        // also guarantees an entry for last(), which must not be called on an empty list.
        QCOMPARE(page.evaluated.last(), PageScripts::nativeLimitScript(limited));
        // An empty list does nothing.
        awaitTask(page.callHandlerFromPage(QStringLiteral("zqChatLimitState"), {}));
        QCOMPARE(reported.size(), 1);
    }

    void copyIsWrittenOnceWithinTheRepeatWindow()
    {
        FakePageController page;
        page.currentUrl = QUrl(QStringLiteral("https://notebook.provider.test/notebook/1"));
        PageBridge bridge(&page);
        bridge.attach();
        QSignalSpy copied(&bridge, &PageBridge::answerCopied);
        // The window is checked to the millisecond: real time (slow under the
        // sanitizers) must not move the clock.
        env->clock->holdElapsed();
        // Waits for the handler's reply, so the clipboard and the spy can be checked directly
        // after each call.
        auto copy = [&](const QJsonValue &v) {
            return awaitTask(page.callHandlerFromPage(QStringLiteral("zqCopiedAnswer"), QJsonArray{v}));
        };
        QCOMPARE(copy(QStringLiteral("\n Jawaban \n")), QJsonValue(true));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Jawaban"));
        // Text is compared after trimming, so this repeats the first copy. The page still gets
        // true; just the second signal is held back.
        QCOMPARE(copy(QStringLiteral("Jawaban")), QJsonValue(true));
        QCOMPARE(copied.size(), 1);
        // One millisecond before the end of the window the repeat is still suppressed.
        env->clock->advance(PageBridge::kCopyRepeatMs - 1);
        QCOMPARE(copy(QStringLiteral("Jawaban")), QJsonValue(true));
        QCOMPARE(copied.size(), 1);
        // At exactly kCopyRepeatMs the same text is accepted again. The time runs from the last
        // accepted copy: had the suppressed repeats restarted the window, this call, one
        // millisecond after the previous one, would be held back too.
        env->clock->advance(1);
        QCOMPARE(copy(QStringLiteral("Jawaban")), QJsonValue(true));
        QCOMPARE(copied.size(), 2);
        // One character over the limit is refused outright rather than cut, and a call without an
        // argument is refused as well.
        QCOMPARE(copy(QString(PageBridge::kCopyLimit + 1, QLatin1Char('x'))), QJsonValue(false));
        QCOMPARE(awaitTask(page.callHandlerFromPage(QStringLiteral("zqCopiedAnswer"), {})), QJsonValue(false));
    }

    void answersAreMirroredIntoTheTabMessages()
    {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000);
        QList<VelmoraChatMessage> messages{{QStringLiteral("history_0"), QStringLiteral("Apa itu niat?"), true, now}};
        // A chunk after a question starts an answer; the next chunks replace its text.
        PageBridge::mirrorAnswer(messages, QStringLiteral("Niat"), now);
        QCOMPARE(messages.size(), 2);
        // The id of a new answer is "bot_" followed by the given time in milliseconds since the
        // epoch.
        QCOMPARE(messages.last().id, QStringLiteral("bot_1700000000000"));
        QCOMPARE(messages.last().isUser, false);
        // The last message is now an answer, so its text is replaced as a whole: a chunk carries
        // the full text so far, not an addition. The id and time of the first chunk stay, which is
        // why the time three seconds later does not appear.
        PageBridge::mirrorAnswer(messages, QStringLiteral("Niat adalah maksud hati."), now.addSecs(3));
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.last().text, QStringLiteral("Niat adalah maksud hati."));
        QCOMPARE(messages.last().timestamp, now);
        QList<VelmoraChatMessage> empty;
        // With no messages at all there is no answer to replace, so one is appended.
        PageBridge::mirrorAnswer(empty, QStringLiteral("x"), now);
        QCOMPARE(empty.size(), 1);

        QCOMPARE(PageBridge::parseAnswerState(QJsonObject{{"state", "completed"}, {"text", "Selesai"}}).text, QStringLiteral("Selesai"));
        // A bare string is taken as the state, while a map supplies state and text by key.
        QCOMPARE(PageBridge::parseAnswerState(QStringLiteral("generating")).state, QStringLiteral("generating"));
        QCOMPARE(PageBridge::parseAnswerChunk(QStringLiteral("bare")), QStringLiteral("bare"));
        QCOMPARE(PageBridge::parseAnswerChunk(QJsonObject{{"text", "in a map"}}), QStringLiteral("in a map"));
    }

    void historyKeepsPositionsAndSkipsEmptyEntries()
    {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000);
        // Four entries, of which the second has no text and the third is not a map; both are
        // skipped, but they keep their places in the numbering.
        const QString list = QStringLiteral("[{\"isUser\":true,\"text\":\"Q\"},{\"isUser\":false,\"text\":\"\"},7,"
                                            "{\"isUser\":\"true\",\"text\":\"A\"}]");
        const QList<VelmoraChatMessage> messages = PageBridge::historyMessages(list, now);
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).id, QStringLiteral("history_0"));
        QCOMPARE(messages.at(0).isUser, true);
        // Times are invented one minute apart, counting back from now by the entries left in the
        // list: entry 0 of 4 lies 4 minutes back, entry 3 lies 4 - 3 = 1 minute back.
        QCOMPARE(messages.at(0).timestamp, now.addSecs(-4 * 60));
        QCOMPARE(messages.at(1).id, QStringLiteral("history_3"));
        QCOMPARE(messages.at(1).isUser, false); // only a real true counts
        QCOMPARE(messages.at(1).timestamp, now.addSecs(-60));
        QVERIFY(PageBridge::historyMessages(QStringLiteral("not json"), now).isEmpty());
    }

    void pageFunctionsFailQuietly()
    {
        FakePageController page;
        page.currentUrl = QUrl(QStringLiteral("https://notebook.provider.test/notebook/1"));
        // Both ways of evaluating throw, so each call below has to turn ScriptError into its own
        // fallback value instead of passing it on.
        page.evaluator = [](const QString &) -> QVariant { throw ScriptError(QStringLiteral("page gone")); };
        page.asyncEvaluator = [](const QString &, const QVariantMap &) -> QJsonValue { throw ScriptError(QStringLiteral("page gone")); };
        PageBridge bridge(&page);
        // An empty optional means the page could not be asked, which differs from an answer of
        // false.
        QCOMPARE(awaitTask(bridge.probe()), std::nullopt);
        QCOMPARE(awaitTask(bridge.accessDenied()), false);
        QCOMPARE(awaitTask(bridge.conversation()), QString());
        QCOMPARE(awaitTask(bridge.clearChat()), false);
        QCOMPARE(awaitTask(bridge.setOutputLanguage({QStringLiteral("english")})).reason, QStringLiteral("error"));
        QCOMPARE(awaitTask(bridge.surfaceHealthy()), std::nullopt);
        QCOMPARE(awaitTask(bridge.ensureInjectedScripts(true)), false);

        // A page that answers slowly is left at the limit.
        page.evaluator = {};
        page.unresponsive = true;
        // Far below the 3000 given to awaitTask(), so it is the bridge's own limit that ends the
        // wait.
        bridge.setEvaluationLimit(50);
        bool timedOut = false;
        // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
        // variable that outlives the wait. timedOut turns true only if the call returned false,
        // not if it never finished.
        auto slow = [&]() -> QCoro::Task<void> {
            const bool ok = co_await bridge.ensureInjectedScripts(false);
            timedOut = !ok;
        };
        awaitTask(slow(), 3000);
        QVERIFY(timedOut);

        // A surface that answers anything but the number two is not healthy.
        page.unresponsive = false;
        // The string "2" is an answer of the wrong type, so the result is a definite false, not
        // the empty optional of a failed evaluation.
        page.evaluator = [](const QString &) { return QVariant(QStringLiteral("2")); };
        QCOMPARE(awaitTask(bridge.surfaceHealthy()), std::optional<bool>(false));
        page.evaluator = [](const QString &) { return QVariant(2); };
        QCOMPARE(awaitTask(bridge.surfaceHealthy()), std::optional<bool>(true));
    }

    void presentScriptsAreRefreshedNotReinjected()
    {
        FakePageController page;
        // Reports the scripts as present and answers false to the rest; the call must succeed all
        // the same, so the refresh script's result does not decide it.
        page.evaluator = [](const QString &script) {
            return QVariant(script == PageScripts::presenceCheckScript());
        };
        PageBridge bridge(&page);
        QVERIFY(awaitTask(bridge.ensureInjectedScripts(true)));
        QCOMPARE(page.evaluated, (QStringList{PageScripts::presenceCheckScript(), PageScripts::refreshScript(true)}));
        // The record accumulates over calls and would otherwise still hold the first two scripts.
        page.evaluated.clear();
        page.evaluator = [](const QString &) { return QVariant(false); };
        // With the scripts absent, the check is followed by the injection and then the theme, and
        // the false answers to these do not count as failure.
        QVERIFY(awaitTask(bridge.ensureInjectedScripts(false)));
        QCOMPARE(page.evaluated, (QStringList{PageScripts::presenceCheckScript(), PageScripts::reinjectionScript(false),
                                              PageScripts::applyThemeScript(false)}));
    }

    void scriptsAreBuiltAsTheApplicationSendsThem()
    {
        QCOMPARE(PageScripts::languageScript(QStringLiteral("ar")),
                 QStringLiteral("window._zqLang = 'ar'; window.zqSetLang && window.zqSetLang('ar');"));
        QCOMPARE(PageScripts::languageScript(QStringLiteral("a'b\\")),
                 QStringLiteral("window._zqLang = 'a\\'b\\\\'; window.zqSetLang && window.zqSetLang('a\\'b\\\\');"));
        QCOMPARE(PageScripts::refreshScript(false),
                 QStringLiteral("window._zqIsDark = false; window.zqNotebook.clean && window.zqNotebook.clean(); "
                                "window.zqSkinApply && window.zqSkinApply();"));

        const QString initial = PageScripts::initialScript(QStringLiteral("id"), true);
        QVERIFY(initial.startsWith(QStringLiteral("window._zqLang = \"id\";\n")));
        const qsizetype support = initial.indexOf(PageScripts::supportScript());
        const qsizetype main = initial.indexOf(PageScripts::mainPageScript());
        const qsizetype theme = initial.indexOf(PageScripts::themeScript(true));
        // The language line comes first, so the support script sits above position 0. A part that
        // is missing gives -1 and breaks the chain of comparisons.
        QVERIFY(support > 0 && main > support && theme > main);
        QVERIFY(PageScripts::reinjectionScript(true).startsWith(QStringLiteral("window._zqIsDark = true;\n")));
        // The hosts of the build are the scripts' hosts.
        QVERIFY(PageScripts::mainPageScript().contains(QStringLiteral("[\"notebook.provider.test\",\"notebook.alt.test\"]")));

        const UserScript cloak = PageScripts::buildCloakScript(QStringLiteral("en"), false);
        QCOMPARE(cloak.injectionPoint, UserScript::InjectionPoint::documentCreation);
        QVERIFY(cloak.mainFrameOnly);
        QCOMPARE(cloak.source, PageScripts::initialScript(QStringLiteral("en"), false));
    }

    void fontScaleIsWrittenAsAClampedDecimal_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("written");
        // The range is 0.85 to 2: 3 and infinity become 2, 0.5 becomes 0.85, and 1.25 passes
        // unchanged. NaN is not clamped and is written as such.
        QTest::newRow("above") << 3.0 << "var N = 2;";
        QTest::newRow("below") << 0.5 << "var N = 0.85;";
        QTest::newRow("one") << 1.0 << "var N = 1;";
        QTest::newRow("between") << 1.25 << "var N = 1.25;";
        QTest::newRow("not a number") << qQNaN() << "var N = NaN;";
        QTest::newRow("infinite") << qInf() << "var N = 2;";
    }
    void fontScaleIsWrittenAsAClampedDecimal()
    {
        QFETCH(double, scale);
        QFETCH(QString, written);
        // The semicolon in the expected text pins the end of the number, so "var N = 1;" does not
        // match a script with 1.25.
        QVERIFY(PageScripts::buildFontScaleEvalScript(scale).contains(written));
    }
};

// The clipboard used by the copy test belongs to QGuiApplication.
QTEST_MAIN(PageBridgeUnitTest)
#include "page_bridge_unit_test.moc"
