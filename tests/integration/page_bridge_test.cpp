/*
 * Drives a live web view from both ends. JavaScript evaluated in the page calls
 * window.zqBridge.callHandler or changes the fixture through zqFixture, while signal spies, the
 * clipboard and the bridge's coroutines show what reached the C++ side. One fixture server and one
 * web view platform serve the whole run; the environment is rebuilt around every test, and the
 * tests open their own harnesses, which hold a page and its bridge. Page and application run
 * asynchronously, so an expected change is awaited with a deadline, while something that must not
 * happen is checked after a fixed pause or after a marker proving that the page scripts have
 * passed.
 */
#include "coro_test.h"
#include "fake_clock.h"
#include "notebook_page_harness.h"
#include "platform/native_services.h"
#include "qt_web_view_platform.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "web_fixture_server.h"
#include "web_test_harness.h"
#include "widgets/room/page_scripts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// The page bridge, the injected page scripts and the page controller script
// on the notebook fixture page, in the real Qt WebEngine.
class PageBridgeTest : public QObject {
    Q_OBJECT

    WebFixtureServer server;
    // Read once when the test object is built, so the platform made in initTestCase() keeps to one
    // folder for the whole run.
    const QString storage = WebTestHarness::storageFolder();
    // Lent by reference to the harnesses and handed to NativeServices before every test, so it has
    // to outlive both. It stays null when initTestCase() skips.
    std::shared_ptr<QtWebViewPlatform> platform;
    // Carries the clock that the copy tests move forward by hand. A fresh one per test keeps moved
    // time from leaking into the next test.
    std::unique_ptr<TestEnvironment> env;

    // Returns null when the load fails or the scripts do not show up in time, so a caller has to
    // check the pointer before using it. The query shapes the fixture page, while lang goes to the
    // harness; a test that wants both in one language passes it twice.
    std::unique_ptr<NotebookPageHarness> openNotebook(const QString &query = {}, const QString &lang = QStringLiteral("en"))
    {
        auto h = std::make_unique<NotebookPageHarness>(*platform, lang);
        if (!h->open(NotebookPageHarness::notebookUrl(query)))
            return nullptr;
        // A finished load is not enough: the tests call window.zqNotebook and look for the skin's
        // elements straight away, so both the controller and the skin must have run first.
        if (!h->waitFor(QStringLiteral("typeof window.zqNotebook === 'object' && window.__zqSkinInstalled === true")))
            return nullptr;
        return h;
    }

    // Loads a page on the accounts host through the same kind of harness. It does not wait for the
    // scripts, because they leave such a page alone and the wait would run out.
    std::unique_ptr<NotebookPageHarness> openElsewhere(const QString &query = {})
    {
        auto h = std::make_unique<NotebookPageHarness>(*platform);
        if (!h->open(NotebookPageHarness::fixtureUrl(QString::fromLatin1(TestHosts::accounts), query)))
            return nullptr;
        return h;
    }

    // What the page's promise of a handler call settles with, as JSON text
    // ("rejected" when it rejects).
    static QString callFromPage(NotebookPageHarness &h, const QString &name, const QString &argumentsJs)
    {
        // Awaiting inside the try sends a rejected promise and a thrown error to the same catch.
        // JSON.stringify(undefined) gives no text at all, hence the detour over null. With the
        // name zqCopiedAnswer and the argument 42 the page runs callHandler('zqCopiedAnswer', 42);
        // with empty arguments the comma is left out too, so the handler really gets none.
        const QJsonValue v = h.call(QStringLiteral("try { var r = await window.zqBridge.callHandler('%1'%2); "
                                                   "return JSON.stringify(r === undefined ? null : r); } "
                                                   "catch (e) { return 'rejected'; }")
                                        .arg(name, argumentsJs.isEmpty() ? QString() : QStringLiteral(", ") + argumentsJs));
        return v.toString();
    }

    // Puts a welcome dialog of the test's own beside what is open and waits
    // until the controller has dealt with it: pressed by a pass over every
    // open dialog, and its header swept by a pass over what came since. By
    // then the controller has looked at whatever was open before it.
    static bool controllerPassedOver(NotebookPageHarness &h)
    {
        // The flag is lowered first, so that a second call on the same page cannot pass on the
        // click of the first. The header-scrim child is there to be hidden: its data-zq-hidden
        // mark is the second half of the proof.
        h.eval(QStringLiteral("(function () { window.__zqTestSwept = false; "
                              "var d = document.createElement('app-welcome-dialog'); d.id = 'zq-test-sweep'; "
                              "var s = document.createElement('div'); s.className = 'header-scrim'; d.appendChild(s); "
                              "var t = document.createElement('h2'); t.textContent = 'Welcome to NotebookLM'; d.appendChild(t); "
                              "var b = document.createElement('button'); b.textContent = 'Got it'; "
                              "b.addEventListener('click', function () { window.__zqTestSwept = true; }); d.appendChild(b); "
                              "document.body.appendChild(d); return true; })()"));
        const bool passed = h.waitFor(QStringLiteral("window.__zqTestSwept === true && "
                                                     "document.querySelector('#zq-test-sweep .header-scrim').getAttribute('data-zq-hidden') === '1'"));
        // Taken away after a timeout as well, so that the next call's lookup by id cannot hit this
        // dialog.
        h.eval(QStringLiteral("document.getElementById('zq-test-sweep').remove(); 1"));
        return passed;
    }

    // The selector lands between single quotes in the script, so it must hold none itself. The
    // number comes back as text, such as "1".
    static QString count(NotebookPageHarness &h, const QString &selector)
    {
        return h.eval(QStringLiteral("String(document.querySelectorAll('%1').length)").arg(selector)).toString();
    }

private slots:
    // A skip in this slot makes Qt Test skip the tests of the whole class, so a machine that
    // cannot run the server reports skips and not failures.
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(QStringLiteral("no local TLS fixture server: ") + why));
        // The port is known once the server has started, so the routing comes after start(). The
        // platform is made last, with the routes already in place.
        WebTestHarness::routeTestHostsTo(server.port());
        WebTestHarness::routeNotebookFixture(server);
        platform = std::make_shared<QtWebViewPlatform>(storage);
    }

    // Qt Test runs this before every test function and again before every data row, so rows share
    // no environment either.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        TestHosts::install();
        NativeServices::instance().webView = platform;
        // Several tests take an empty clipboard as proof that nothing was copied; text left by an
        // earlier test would break them.
        QGuiApplication::clipboard()->clear();
    }
    // The harnesses are locals of the test functions, so they are already gone when the
    // environment is dropped here.
    void cleanup() { env.reset(); }
    void cleanupTestCase() { platform.reset(); }

    // ------------------------------------------------------- installation

    void scriptsInstallOnceInTheNotebookTopFrame()
    {
        // Built by hand and not through openNotebook(), because the extra user script has to be on
        // the page before it loads.
        auto h = std::make_unique<NotebookPageHarness>(*platform);
        // The same scripts offered to sub-frames too: the guard keeps them out.
        UserScript frames = PageScripts::buildCloakScript(QStringLiteral("en"), false);
        // A name of its own keeps this script apart from the initial script that the page already
        // has.
        frames.name = QStringLiteral("zq-frames");
        frames.mainFrameOnly = false;
        h->page->addUserScript(frames);
        QVERIFY(h->open(NotebookPageHarness::notebookUrl(QStringLiteral("frame=1"))));
        QVERIFY(h->waitFor(QStringLiteral("window.__zqSkinInstalled === true && !!document.getElementById('zq-conversation-ui')")));

        // Document start, then re-injection, the main script alone and the
        // initial script once more.
        h->eval(PageScripts::reinjectionScript(false), 8000);
        // Each route must notice what is already installed. A script that appended without looking
        // would bring the counts below to 2 or more.
        h->eval(PageScripts::mainPageScript(), 8000);
        h->eval(PageScripts::initialScript(QStringLiteral("en"), false), 8000);
        for (const char *id : {"#zq-fonts", "#zq-skin", "#zq-conversation-ui", "#zq-theme-canvas-style"})
            QCOMPARE(count(*h, QString::fromLatin1(id)), QStringLiteral("1"));

        // The exact list of the controller's methods, in the order that sort() gives. Adding,
        // renaming or dropping a method on window.zqNotebook means changing this string as well.
        QCOMPARE(h->eval(QStringLiteral("Object.keys(window.zqNotebook).sort().join(',')")).toString(),
                 QStringLiteral("accessDenied,activate,clean,clearChat,conversation,conversationList,deleteChatHistory,"
                                "inputReady,latest,openLanguageSettings,probe,ready,setTheme"));
        // The filter keeps the names that are not functions, so a complete set joins to an empty
        // text, which equals the null QString() below. On failure the comparison prints the
        // missing names.
        const QString functions = QStringLiteral(
            "['zqGetConversationList','zqOpenLanguageSettings','zqDeleteChatHistory','zqClearChat','zqSendPrompt',"
            "'zqSetTheme','zqApplyTheme','zqSetBackgroundPaused','zqSetSuspended','zqSetMenuOpen','applyVelmoraFontScale',"
            "'zqSkinApply','zqRun','zqSetLang','zqSetOutputLanguage'].filter(function (n) { return typeof window[n] !== 'function'; }).join(',')");
        QCOMPARE(h->eval(functions).toString(), QString());

        // Re-running the controller re-binds the page-level aliases.
        h->eval(QStringLiteral("window.zqClearChat = null; window.zqOpenLanguageSettings = null; 1"));
        h->eval(PageScripts::mainPageScript(), 8000);
        // Compares identity and not mere presence: an alias left pointing at a function of an
        // earlier controller object would still be callable, but would fail here.
        QVERIFY(h->eval(QStringLiteral("window.zqClearChat === window.zqNotebook.clearChat && "
                                       "window.zqOpenLanguageSettings === window.zqNotebook.openLanguageSettings")).toBool());

        // The frame inside the notebook page is left as it is.
        QVERIFY(h->waitFor(QStringLiteral("(function () { var f = document.getElementById('inner-frame'); "
                                          "return f && f.contentDocument && f.contentDocument.querySelector('#fixture-root > *'); })()"),
                           10000));
        // Absence cannot be awaited, so scripts that wrongly ran in the frame get a moment to
        // leave their traces.
        QTest::qWait(300);
        // Reading contentWindow like this works because the frame shares the page's origin. join()
        // turns the null of the missing data-theme attribute into an empty text, which is why the
        // expected value ends in a comma.
        QCOMPARE(h->eval(QStringLiteral("(function () { var w = document.getElementById('inner-frame').contentWindow; "
                                        "return [typeof w.zqNotebook, !!w.document.getElementById('zq-skin'), "
                                        "!!w.document.getElementById('zq-fonts'), !!w.document.getElementById('zq-conversation-ui'), "
                                        "w.document.documentElement.getAttribute('data-theme')].join(','); })()"))
                     .toString(),
                 QStringLiteral("undefined,false,false,false,"));

        // The embedded faces are real fonts.
        QCOMPARE(h->call(QStringLiteral("var faces = ['400 16px \"ZQ Outfit\"', '600 16px \"ZQ Outfit\"', '16px \"ZQ Scheherazade\"'];"
                                        "var loaded = 0; for (var i = 0; i < faces.length; i += 1) loaded += (await document.fonts.load(faces[i], 'اب ab')).length;"
                                        "return loaded;"))
                     .toInt(),
                 3);
        // Three embedded files cut the style text into four pieces, so 4 - 1 = 3, one for each
        // face loaded above.
        QCOMPARE(h->eval(QStringLiteral("document.getElementById('zq-fonts').textContent.split('data:font/woff2;base64,').length - 1")).toInt(), 3);

        // No script of ours tripped over the page's rules, and the page does
        // forbid innerHTML.
        QVERIFY2(h->scriptErrors.isEmpty(), qPrintable(h->scriptErrors.join(QLatin1Char('\n'))));
        // Without this check an empty error list would prove little, as the page might simply
        // allow everything. It runs last because an assignment that went through would wipe the
        // whole body.
        QCOMPARE(h->eval(QStringLiteral("(function () { try { document.body.innerHTML = '<b>x</b>'; return 'allowed'; } "
                                        "catch (e) { return 'blocked'; } })()")).toString(),
                 QStringLiteral("blocked"));
    }

    // Offers the scripts to a page on another host and expects no global function, no element and
    // no theme or font size on the root.
    void pagesOutsideTheNotebookAreLeftAlone()
    {
        auto h = openElsewhere();
        QVERIFY(h);
        // These three are evaluated by hand, past any rule about which pages get a script, so it
        // is a check within the script itself that has to stop them.
        h->eval(PageScripts::reinjectionScript(true), 8000);
        h->eval(PageScripts::applyThemeScript(true), 8000);
        h->eval(PageScripts::buildFontScaleEvalScript(1.4), 8000);
        QTest::qWait(400);
        // Three typeof results, the number of elements found, then the theme attribute and the
        // font size property. A missing attribute and an unset property both join as empty text,
        // so an untouched page reads "undefined,undefined,undefined,0,,".
        QCOMPARE(h->eval(QStringLiteral("[typeof window.zqNotebook, typeof window.zqSkinApply, typeof window.applyVelmoraFontScale, "
                                        "document.querySelectorAll('#zq-fonts, #zq-skin, #zq-conversation-ui, #zq-theme-canvas-style, "
                                        "#zq-font-scale-style, meta[name=\"color-scheme\"]').length, "
                                        "document.documentElement.getAttribute('data-theme'), "
                                        "document.documentElement.style.getPropertyValue('--zq-font-size')].join(',')"))
                     .toString(),
                 QStringLiteral("undefined,undefined,undefined,0,,"));
    }

    // ----------------------------------------------------------- handlers

    void copyHandlerWritesTheClipboardOnceAndKeepsItsLimit()
    {
        auto h = openNotebook();
        QVERIFY(h);
        QSignalSpy copied(h->bridge.get(), &PageBridge::answerCopied);

        // The blanks around the text are cut before it is used: both the clipboard and the signal
        // carry "Jawaban pertama." without them.
        QCOMPARE(callFromPage(*h, QStringLiteral("zqCopiedAnswer"), QStringLiteral("'  Jawaban pertama.  '")), QStringLiteral("true"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Jawaban pertama."));
        QCOMPARE(copied.size(), 1);
        QCOMPARE(copied.at(0).at(0).toString(), QStringLiteral("Jawaban pertama."));

        // The page may report one copy twice: written once, both true.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        // The foreign text put on the clipboard makes a second write visible; it stays, so the
        // repeat wrote nothing and raised no signal. This call has no blanks around its text while
        // the first one had, so a repeat is recognised by the trimmed text.
        QCOMPARE(callFromPage(*h, QStringLiteral("zqCopiedAnswer"), QStringLiteral("'Jawaban pertama.'")), QStringLiteral("true"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("something else"));
        QCOMPARE(copied.size(), 1);
        // Moves the clock by exactly the length of the repeat window. A copy at that distance
        // already counts as new, so the same text is written again.
        env->clock->advance(PageBridge::kCopyRepeatMs);
        QCOMPARE(callFromPage(*h, QStringLiteral("zqCopiedAnswer"), QStringLiteral("'Jawaban pertama.'")), QStringLiteral("true"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Jawaban pertama."));
        QCOMPARE(copied.size(), 2);

        // 200000 characters is the longest text accepted, and one more is refused. The texts
        // differ from the copy before them, so the repeat rule does not interfere and the clock
        // can stand still. The too long text, the blank one, the number and the missing argument
        // answer false without a signal, which leaves 2 + 1 = 3 reports.
        QCOMPARE(callFromPage(*h, QStringLiteral("zqCopiedAnswer"), QStringLiteral("'a'.repeat(200000)")), QStringLiteral("true"));
        QCOMPARE(QGuiApplication::clipboard()->text().size(), 200000);
        QCOMPARE(callFromPage(*h, QStringLiteral("zqCopiedAnswer"), QStringLiteral("'b'.repeat(200001)")), QStringLiteral("false"));
        QCOMPARE(callFromPage(*h, QStringLiteral("zqCopiedAnswer"), QStringLiteral("'   '")), QStringLiteral("false"));
        QCOMPARE(callFromPage(*h, QStringLiteral("zqCopiedAnswer"), QStringLiteral("42")), QStringLiteral("false"));
        QCOMPARE(callFromPage(*h, QStringLiteral("zqCopiedAnswer"), QString()), QStringLiteral("false"));
        QCOMPARE(copied.size(), 3);
    }

    // The answer column holds the JSON text that callFromPage() returns. On a foreign page copy,
    // stop and dismiss answer false, and the other three answer null. An empty argument means a
    // call without arguments.
    void handlersRefuseEveryOtherPage_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("answer");
        QTest::newRow("copy") << "zqCopiedAnswer" << "'Jawaban'" << "false";
        QTest::newRow("limit") << "zqChatLimitState" << "{ limited: true, resetTime: '10:00' }" << "null";
        QTest::newRow("state") << "zqAnswerState" << "{ state: 'generating', text: '' }" << "null";
        QTest::newRow("chunk") << "zqAnswerChunk" << "{ text: 'x' }" << "null";
        QTest::newRow("stop") << "zqStopRequested" << "" << "false";
        QTest::newRow("dismiss") << "zqDismissMenu" << "" << "false";
    }
    void handlersRefuseEveryOtherPage()
    {
        QFETCH(QString, handler);
        QFETCH(QString, argument);
        QFETCH(QString, answer);
        auto h = openElsewhere();
        QVERIFY(h);
        // The confirmation would say yes. Without one the stop handler answers false even on the
        // notebook page, so the "stop" row would prove nothing about the refusal.
        h->bridge->setStopConfirmation([]() -> QCoro::Task<bool> { co_return true; });
        QSignalSpy refused(h->bridge.get(), &PageBridge::callRefused);
        QSignalSpy copied(h->bridge.get(), &PageBridge::answerCopied);
        QSignalSpy limit(h->bridge.get(), &PageBridge::chatLimitReported);
        QSignalSpy started(h->bridge.get(), &PageBridge::answerStarted);
        QSignalSpy grew(h->bridge.get(), &PageBridge::answerGrew);
        QSignalSpy dismissed(h->bridge.get(), &PageBridge::dismissMenuRequested);

        QCOMPARE(callFromPage(*h, handler, argument), answer);
        // A refusal is told once, with the handler's name, and has no other effect: the sum over
        // the other spies is zero, the clipboard stays empty and the page does not get the limit
        // class. The same checks serve every row, whichever handler it calls.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.at(0).at(0).toString(), handler);
        QCOMPARE(copied.size() + limit.size() + started.size() + grew.size() + dismissed.size(), 0);
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        QVERIFY(!h->eval(QStringLiteral("document.documentElement.classList.contains('zq-native-limit-active')")).toBool());
    }

    // Follows one limit from the banner through the page script to chatLimitReported, and back to
    // the page as a class on the root element.
    void limitHandlerReportsAndMarksThePage()
    {
        auto h = openNotebook();
        QVERIFY(h);
        QSignalSpy limit(h->bridge.get(), &PageBridge::chatLimitReported);
        const QString active = QStringLiteral("document.documentElement.classList.contains('zq-native-limit-active')");

        // The provider's banner: the page reports it, the application covers it.
        h->eval(QStringLiteral("zqFixture.showLimit('22:30')"));
        QTRY_COMPARE_WITH_TIMEOUT(limit.size(), 1, 5000);
        QCOMPARE(limit.last(), (QList<QVariant>{true, QStringLiteral("22:30")}));
        QVERIFY(h->waitFor(active));
        // The blanks around the reset time are cut, so this direct call reports the same values as
        // the banner did.
        QCOMPARE(callFromPage(*h, QStringLiteral("zqChatLimitState"), QStringLiteral("{ limited: true, resetTime: ' 22:30 ' }")),
                 QStringLiteral("null"));
        QCOMPARE(limit.last(), (QList<QVariant>{true, QStringLiteral("22:30")}));
        // A reset time without a limit is no reset time.
        callFromPage(*h, QStringLiteral("zqChatLimitState"), QStringLiteral("{ limited: false, resetTime: '10:00' }"));
        QCOMPARE(limit.last(), (QList<QVariant>{false, QString()}));
        QVERIFY(h->waitFor(QStringLiteral("!") + active));
        // A bare text is not the object the handler expects. It reads as "no limit" with no reset
        // time and is still reported.
        callFromPage(*h, QStringLiteral("zqChatLimitState"), QStringLiteral("'limited'"));
        QCOMPARE(limit.last(), (QList<QVariant>{false, QString()}));
        // One report from the banner and one from each of the three direct calls, 1 + 3 = 4. Equal
        // values are reported again and not folded into one.
        QCOMPARE(limit.size(), 4);
    }

    // The fixture plays the provider: it starts, streams and ends an answer, and the page scripts
    // turn what they see into handler calls that come out of the bridge as signals.
    void answerProgressComesFromThePage()
    {
        auto h = openNotebook();
        QVERIFY(h);
        QSignalSpy started(h->bridge.get(), &PageBridge::answerStarted);
        QSignalSpy grew(h->bridge.get(), &PageBridge::answerGrew);
        QSignalSpy finished(h->bridge.get(), &PageBridge::answerFinished);

        h->eval(QStringLiteral("zqFixture.startAnswer('Apa itu niat?')"));
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 5000);
        h->eval(QStringLiteral("zqFixture.streamAnswer('Niat adalah maksud hati ', true)"));
        // Looks at the latest report alone. The test does not count the reports, as the page
        // decides into how many steps it cuts the stream.
        QTRY_VERIFY_WITH_TIMEOUT(!grew.isEmpty() && grew.last().at(0).toString().contains(QStringLiteral("maksud hati")), 5000);
        h->eval(QStringLiteral("zqFixture.streamAnswer('untuk melakukan sesuatu.')"));
        QTRY_VERIFY_WITH_TIMEOUT(grew.last().at(0).toString().endsWith(QStringLiteral("untuk melakukan sesuatu.")), 5000);
        h->eval(QStringLiteral("zqFixture.finishAnswer()"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        // The finished text holds both streamed pieces joined in order, and the second piece did
        // not count as a new start.
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("Niat adalah maksud hati untuk melakukan sesuatu."));
        QCOMPARE(started.size(), 1);

        // The next answer is followed, not the one before it.
        h->eval(QStringLiteral("zqFixture.startAnswer('Apa itu wudu?')"));
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 2, 5000);
        h->eval(QStringLiteral("zqFixture.streamAnswer('Wudu adalah bersuci.', true)"));
        // Compares the whole text, so any remainder of the first answer in front of the new one
        // would keep this from coming true.
        QTRY_VERIFY_WITH_TIMEOUT(grew.last().at(0).toString() == QStringLiteral("Wudu adalah bersuci."), 5000);
        h->eval(QStringLiteral("zqFixture.finishAnswer()"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 5000);
        QCOMPARE(finished.at(1).at(0).toString(), QStringLiteral("Wudu adalah bersuci."));

        // Direct calls: a bare state, an unknown state, an empty chunk.
        callFromPage(*h, QStringLiteral("zqAnswerState"), QStringLiteral("'generating'"));
        callFromPage(*h, QStringLiteral("zqAnswerState"), QStringLiteral("{ state: 'paused' }"));
        callFromPage(*h, QStringLiteral("zqAnswerChunk"), QStringLiteral("{ text: '' }"));
        // The bare text 'generating' is taken like the object form and counts as a start, so 2 + 1
        // = 3. The unknown state 'paused' and the empty chunk move neither count.
        QCOMPARE(started.size(), 3);
        QCOMPARE(finished.size(), 2);
    }

    void copiesFromTheAnswerReachTheApplication()
    {
        auto h = openNotebook(QStringLiteral("turns=2"));
        QVERIFY(h);
        QSignalSpy copied(h->bridge.get(), &PageBridge::answerCopied);
        // The buttons are put in by the skin some time after the load, so the test waits until
        // both answers have theirs.
        QVERIFY(h->waitFor(QStringLiteral("document.querySelectorAll('.zq-copy-answer').length === 2")));

        // The skin's button under the second answer.
        h->eval(QStringLiteral("document.querySelectorAll('.zq-copy-answer')[1].click()"));
        QTRY_COMPARE_WITH_TIMEOUT(copied.size(), 1, 5000);
        const QString answer = copied.at(0).at(0).toString();
        QVERIFY(answer.startsWith(QStringLiteral("This maxim is the second")));
        QVERIFY(!answer.contains(QStringLiteral("Thinking")));
        QVERIFY(h->waitFor(QStringLiteral("document.querySelectorAll('.zq-copy-answer')[1].classList.contains('zq-copied')")));

        // The provider's copy button, then the copy event it causes: one report.
        env->clock->advance(PageBridge::kCopyRepeatMs);
        // Button and copy event both stand for the same answer. The clock does not move between
        // them, so if both reach the bridge, the second falls within the repeat window.
        h->eval(QStringLiteral("document.querySelectorAll('.copy-button')[0].click(); "
                               "document.dispatchEvent(new ClipboardEvent('copy', { bubbles: true, cancelable: true })); 1"));
        QTRY_COMPARE_WITH_TIMEOUT(copied.size(), 2, 5000);
        // A second report would come late, so the count is looked at again after a pause.
        QTest::qWait(500);
        QCOMPARE(copied.size(), 2);
        // The broken video address is copied whole.
        QVERIFY(copied.at(1).at(0).toString().endsWith(QStringLiteral("Kajian lengkap: https://youtu.be/a1B2c3D4e5F")));
        QCOMPARE(QGuiApplication::clipboard()->text(), copied.at(1).at(0).toString());
    }

    void stopAndMenuHandlers()
    {
        auto h = openNotebook();
        QVERIFY(h);
        // With no confirmation set there is nobody to agree to the stop, and the handler answers
        // false.
        QCOMPARE(callFromPage(*h, QStringLiteral("zqStopRequested"), QString()), QStringLiteral("false"));
        int asked = 0;
        // The delay suspends the coroutine, so the page's promise has to stay open until the
        // answer comes. The captured reference lives in the lambda object and not in the
        // coroutine, so the bridge has to keep the lambda alive over the delay.
        h->bridge->setStopConfirmation([&asked]() -> QCoro::Task<bool> {
            ++asked;
            co_await zq::delay(10);
            co_return true;
        });
        QCOMPARE(callFromPage(*h, QStringLiteral("zqStopRequested"), QString()), QStringLiteral("true"));
        QCOMPARE(asked, 1);

        // The room's menu is open: a touch on the page closes it.
        QSignalSpy dismissed(h->bridge.get(), &PageBridge::dismissMenuRequested);
        h->bridge->setMenuOpen(true);
        QVERIFY(h->waitFor(QStringLiteral("!!document.getElementById('zq-menu-backdrop')")));
        h->eval(QStringLiteral("document.getElementById('zq-menu-backdrop').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, cancelable: true })); 1"));
        QTRY_COMPARE_WITH_TIMEOUT(dismissed.size(), 1, 5000);
        // The touch alone takes the backdrop away; the test has not called setMenuOpen(false) at
        // this point.
        QVERIFY(h->waitFor(QStringLiteral("!document.getElementById('zq-menu-backdrop')")));
        // Closed by the room: the backdrop goes and touches pass.
        h->bridge->setMenuOpen(true);
        // The backdrop has to come back although the room never said that the menu was closed.
        // Were the bridge to drop the second setMenuOpen(true) as no change, this wait would run
        // out.
        QVERIFY(h->waitFor(QStringLiteral("!!document.getElementById('zq-menu-backdrop')")));
        h->bridge->setMenuOpen(false);
        QVERIFY(h->waitFor(QStringLiteral("!document.getElementById('zq-menu-backdrop')")));
        h->eval(QStringLiteral("document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true })); 1"));
        // Gives a wrongly reported touch time to arrive before the count is checked.
        QTest::qWait(200);
        QCOMPARE(dismissed.size(), 1);
        // A direct call needs no open menu: it answers true and raises the signal once more, 1 + 1
        // = 2.
        QCOMPARE(callFromPage(*h, QStringLiteral("zqDismissMenu"), QString()), QStringLiteral("true"));
        QCOMPARE(dismissed.size(), 2);
    }

    void handlersOutliveTheirViewQuietlyUntilRemoved()
    {
        auto h = openNotebook();
        QVERIFY(h);
        h->bridge.reset(); // the tab view is gone; its handlers stay registered
        // With the bridge destroyed the handlers still have to settle the page's promise, and must
        // not reach into the object that is gone.
        QCOMPARE(callFromPage(*h, QStringLiteral("zqCopiedAnswer"), QStringLiteral("'Jawaban'")), QStringLiteral("false"));
        // Null here, while the same handler answers false on a foreign page: the two cases can be
        // told apart.
        QCOMPARE(callFromPage(*h, QStringLiteral("zqDismissMenu"), QString()), QStringLiteral("null"));
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        // A static function that needs the page alone, so the handlers can be removed after the
        // bridge has been destroyed.
        PageBridge::removeHandlers(h->page.get());
        // Goes through the bridge's own list of names, so a handler that is on the list but not
        // removed would show up. A call to an unregistered name rejects the promise, which
        // callFromPage() turns into "rejected".
        for (const QString &name : PageBridge::handlerNames())
            QCOMPARE(callFromPage(*h, name, QString()), QStringLiteral("rejected"));
    }

    // ------------------------------------------------------- page functions

    void reinjectionInstallsMissingScriptsAndRefreshesPresentOnes()
    {
        // A page that started without the initial script.
        auto h = std::make_unique<NotebookPageHarness>(*platform);
        // Has to come before open(), because the script would otherwise run at document start and
        // there would be nothing to install later.
        h->page->removeUserScript(QString::fromLatin1(PageScripts::kInitialScriptName));
        QVERIFY(h->open(NotebookPageHarness::notebookUrl()));
        QCOMPARE(h->eval(PageScripts::presenceCheckScript()).toBool(), false);
        // The optional holds a value: the page did answer, and "missing" says that the controller
        // is not there.
        QCOMPARE(awaitTask(h->bridge->probe(), 10000), std::optional<QString>(QStringLiteral("missing")));

        // The argument is the dark flag: true gives the root data-theme="dark", and the call with
        // false further down leaves window._zqIsDark false. Success means that the presence check,
        // false before, now holds.
        QVERIFY(awaitTask(h->bridge->ensureInjectedScripts(true), 20000));
        QVERIFY(h->eval(PageScripts::presenceCheckScript()).toBool());
        QCOMPARE(h->eval(QStringLiteral("document.documentElement.getAttribute('data-theme')")).toString(), QStringLiteral("dark"));
        QVERIFY(h->waitFor(QStringLiteral("window.zqNotebook.probe() === 'ready'")));

        // Present: only the theme flag, a clean and a skin pass.
        QVERIFY(awaitTask(h->bridge->ensureInjectedScripts(false), 20000));
        QCOMPARE(h->eval(QStringLiteral("window._zqIsDark")).toBool(), false);
        // The second call found everything in place, so it must not have added another copy of
        // these elements.
        for (const char *id : {"#zq-fonts", "#zq-skin", "#zq-conversation-ui"})
            QCOMPARE(count(*h, QString::fromLatin1(id)), QStringLiteral("1"));
        QCOMPARE(awaitTask(h->bridge->surfaceHealthy(), 10000), std::optional<bool>(true));
        QVERIFY2(h->scriptErrors.isEmpty(), qPrintable(h->scriptErrors.join(QLatin1Char('\n'))));
    }

    // Both rows run the same scales, so the support function and the inline form have to agree on
    // the sizes.
    void fontScaleIsClampedWithOrWithoutTheSupportScript_data()
    {
        QTest::addColumn<bool>("withSupport");
        QTest::newRow("support script") << true;
        QTest::newRow("inline") << false;
    }
    void fontScaleIsClampedWithOrWithoutTheSupportScript()
    {
        QFETCH(bool, withSupport);
        auto h = openNotebook();
        QVERIFY(h);
        // Takes the page's own function away, so the size has to be applied without it. The
        // assignment after the delete covers a property that cannot be deleted.
        if (!withSupport)
            h->eval(QStringLiteral("delete window.applyVelmoraFontScale; window.applyVelmoraFontScale = undefined; 1"));
        const QString size = QStringLiteral("document.documentElement.style.getPropertyValue('--zq-font-size')");
        const QString last = QStringLiteral("document.head.lastElementChild.id");
        // The size is 15px at scale 1.0. A scale of 1.3 gives 15 * 1.3 = 19.5, rounded to 20px.
        // 3.0 would give 45 and 0.5 would give 7.5, but the limits hold them at 30px and 13px. The
        // 1.3 pair has to stay last, because the check after the loop looks for 20px.
        for (auto [scale, expected] : {std::pair{3.0, "30px"}, std::pair{0.5, "13px"}, std::pair{1.0, "15px"}, std::pair{1.3, "20px"}}) {
            QVERIFY(awaitTask(h->bridge->applyFontScaleAwaited(scale), 10000));
            QCOMPARE(h->eval(size).toString(), QString::fromLatin1(expected));
            // The style element has to be the last one in the head: between rules of equal weight
            // the later one wins, so a style added behind it could undo the size.
            QCOMPARE(h->eval(last).toString(), QStringLiteral("zq-font-scale-style"));
        }
        // Four calls leave a single element, so it is reused or replaced and does not pile up.
        QCOMPARE(count(*h, QStringLiteral("#zq-font-scale-style")), QStringLiteral("1"));
        QVERIFY(h->eval(QStringLiteral("document.getElementById('zq-font-scale-style').textContent.indexOf('font-size:20px !important;line-height:1.7') >= 0")).toBool());
    }

    // --------------------------------------------------- the controller

    void controllerActsOnTheProviderPage_data()
    {
        // The alias is what the application asks for, and chosen is the option label that the
        // fixture records. In the first two rows they differ in case, so the match must not depend
        // on it.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("en") << "en" << "english" << "English";
        QTest::newRow("id") << "id" << "bahasa indonesia" << "Bahasa Indonesia";
        QTest::newRow("ar") << "ar" << "العربية" << "العربية";
    }
    void controllerActsOnTheProviderPage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, alias);
        QFETCH(QString, chosen);
        // The language reaches the fixture page through the query and the injected scripts through
        // the harness, so that both sides use the same one.
        auto h = openNotebook(QStringLiteral("turns=2&lang=") + lang, lang);
        QVERIFY(h);
        QCOMPARE(awaitTask(h->bridge->probe(), 10000), std::optional<QString>(QStringLiteral("ready")));
        QVERIFY(awaitTask(h->bridge->inputReady(), 10000));
        QVERIFY(h->eval(QStringLiteral("window.zqNotebook.latest()")).toString().startsWith(QStringLiteral("This maxim")));

        // Welcome dialogs close; consent, deletion and stop dialogs stay.
        h->eval(QStringLiteral("zqFixture.showWelcome()"));
        QVERIFY(h->waitFor(QStringLiteral("zqFixture.state.welcomeDismissed === 1 && !document.querySelector('app-welcome-dialog')")));
        // Angular's CDK sets this class on the root while an overlay blocks scrolling. Left behind
        // after the dialog is gone, it would keep the page from scrolling.
        QVERIFY(!h->eval(QStringLiteral("document.documentElement.classList.contains('cdk-global-scrollblock')")).toBool());
        for (const char *show : {"showTerms", "showDeleteDialog", "showStopDialog"}) {
            h->eval(QStringLiteral("zqFixture.%1(); 1").arg(QString::fromLatin1(show)));
            // A dialog that is left alone gives no sign of it, so an immediate check would pass
            // too early. The marker dialog shows that the controller has been over the page and
            // spared this one.
            QVERIFY2(controllerPassedOver(*h), show);
            // Being in the document is not enough, since a dialog hidden by style would be found
            // as well.
            QVERIFY2(h->eval(QStringLiteral("(function () { var d = document.querySelector('mat-dialog-container'); "
                                            "return !!d && getComputedStyle(d).display !== 'none'; })()")).toBool(),
                     show);
        }
        QVERIFY(h->eval(QStringLiteral("zqFixture.state.termsAccepted !== true")).toBool());
        // Closes the open dialog first, as the language is set next through a dialog of its own.
        h->eval(QStringLiteral("document.querySelector('.cdk-overlay-backdrop').click(); 1"));

        // The answer language through the provider's settings dialog.
        const PageBridge::OutputLanguageResult language = awaitTask(h->bridge->setOutputLanguage({alias}), 25000);
        QVERIFY2(language.ok, qPrintable(language.reason));
        QCOMPARE(h->eval(QStringLiteral("zqFixture.state.outputLanguage")).toString(), chosen);
        // Neither the class on the root nor the settings dialog may stay behind once the language
        // is set.
        QVERIFY(h->waitFor(QStringLiteral("!document.documentElement.classList.contains('zq-opening-language') && "
                                          "!document.querySelector('configure-user-settings')")));

        // A prompt goes through the composer.
        QVERIFY(h->eval(QStringLiteral("window.zqSendPrompt('Apa dalilnya?')")).toBool());
        QVERIFY(h->waitFor(QStringLiteral("zqFixture.state.generating === true")));
        // The page opened with two turns, so the new question is number 3. The transcript's labels
        // are the same in all three language rows.
        QVERIFY(h->eval(QStringLiteral("window.zqNotebook.conversation()")).toString().contains(QStringLiteral("PERTANYAAN 3\nApa dalilnya?")));
        h->eval(QStringLiteral("zqFixture.finishAnswer()"));
        // Tried after the answer has ended, so the refusal comes from the empty prompt and not
        // from an answer still running.
        QVERIFY(!h->eval(QStringLiteral("window.zqSendPrompt('')")).toBool());

        // Deleting the history: a failing provider keeps the messages.
        h->eval(QStringLiteral("zqFixture.failNextDelete()"));
        // The result follows what the provider did and not merely that the steps were taken: the
        // two first turns and the sent prompt, three pairs, are still there.
        QCOMPARE(awaitTask(h->bridge->clearChat(), 25000), false);
        QCOMPARE(count(*h, QStringLiteral(".chat-message-pair")), QStringLiteral("3"));
        // The fixture fails one deletion only. The second try shows that a failed one leaves the
        // controller able to start again.
        QVERIFY(awaitTask(h->bridge->clearChat(), 25000));
        QCOMPARE(count(*h, QStringLiteral(".chat-message-pair")), QStringLiteral("0"));
        QCOMPARE(awaitTask(h->bridge->conversation(), 10000), QString());
        QVERIFY2(h->scriptErrors.isEmpty(), qPrintable(h->scriptErrors.join(QLatin1Char('\n'))));
    }

    // The repeated sweep closes welcome dialogs that no new element brings:
    // marks given later, text that changes, dialogs inside a new branch, and
    // one that stays after its button was pressed.
    void popupSweepFindsDialogsThatComeLater_data()
    {
        // The build script sets the page up and the change script is what the sweep has to notice.
        // dialogAtOnce says whether the built element already counts as a welcome dialog, and
        // presses is the least number of clicks expected after the change.
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("dialogAtOnce");
        QTest::addColumn<int>("presses");
        // Has the welcoming text and the button but no mark of a dialog, so it must be left alone
        // until one of the next three rows adds a role, a class or aria-modal.
        const QString welcome = QStringLiteral("document.body.appendChild(late('div', 'Welcome to NotebookLM'))");
        QTest::newRow("role given later") << welcome << "document.getElementById('zq-late').setAttribute('role', 'dialog')" << false << 1;
        QTest::newRow("class given later") << welcome << "document.getElementById('zq-late').classList.add('welcome-dialog')" << false << 1;
        QTest::newRow("modal mark given later") << welcome << "document.getElementById('zq-late').setAttribute('aria-modal', 'true')" << false << 1;
        // The reverse case: the role is there from the start and the text is not. Setting the text
        // node's data changes it in place, with no element added and no attribute touched.
        QTest::newRow("text turns welcoming")
            << "var d = late('div', 'Memuat catatan'); d.setAttribute('role', 'alertdialog'); document.body.appendChild(d)"
            << "document.querySelector('#zq-late h2').firstChild.data = 'Selamat datang di NotebookLM'" << false << 1;
        // The branch is built outside the document and kept on window. When it is added, the new
        // node is the section, and the dialog is found only by looking inside it.
        QTest::newRow("inside a new branch")
            << "var w = document.createElement('section'); var d = late('div', 'Welcome to NotebookLM'); "
               "d.setAttribute('role', 'alertdialog'); w.appendChild(d); window.__zqLateBranch = w"
            << "document.getElementById('fixture-root').appendChild(window.__zqLateBranch)" << false << 1;
        // The change does nothing here, so the second press can come from the repeated sweep
        // alone.
        QTest::newRow("pressed again while it stays")
            << "var d = late('div', 'Welcome to NotebookLM'); d.setAttribute('role', 'dialog'); document.body.appendChild(d)"
            << "1" << true << 2;
    }
    void popupSweepFindsDialogsThatComeLater()
    {
        QFETCH(QString, build);
        QFETCH(QString, change);
        QFETCH(bool, dialogAtOnce);
        QFETCH(int, presses);
        auto h = openNotebook(QStringLiteral("turns=6"));
        QVERIFY(h);
        // late() makes a box whose button counts its clicks and does not close the box, so the box
        // stays after a press. The row's build script runs in the same evaluation, right after the
        // function it calls is defined.
        h->eval(QStringLiteral("window.__zqLatePresses = 0; window.late = function (tag, text) { "
                               "var d = document.createElement(tag); d.id = 'zq-late'; "
                               "var t = document.createElement('h2'); t.textContent = text; d.appendChild(t); "
                               "var b = document.createElement('button'); b.textContent = 'Got it'; "
                               "b.addEventListener('click', function () { window.__zqLatePresses += 1; }); d.appendChild(b); "
                               "return d; }; ") + build + QStringLiteral("; 1"));
        if (dialogAtOnce) {
            QVERIFY(h->waitFor(QStringLiteral("window.__zqLatePresses === 1")));
        } else {
            // Leaves time for sweeps to pass over the element. A press before the change would
            // mean that the row does not test what its name says.
            QTest::qWait(700);
            QCOMPARE(h->eval(QStringLiteral("window.__zqLatePresses")).toInt(), 0);
        }
        h->eval(change + QStringLiteral("; 1"));
        // At least and not exactly: a dialog that stays may be pressed again by a further sweep
        // before the condition is looked at.
        QVERIFY(h->waitFor(QStringLiteral("window.__zqLatePresses >= %1 && "
                                          "document.getElementById('zq-late').getAttribute('data-zq-hidden') === '1'")
                               .arg(presses)));
        QVERIFY2(h->scriptErrors.isEmpty(), qPrintable(h->scriptErrors.join(QLatin1Char('\n'))));
    }

    void refusedAndLoadingPagesAreTold_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << "en";
        QTest::newRow("id") << "id";
        QTest::newRow("ar") << "ar";
    }
    void refusedAndLoadingPagesAreTold()
    {
        QFETCH(QString, lang);
        // openNotebook() succeeds on a refused page too, because it waits for the scripts and not
        // for a usable notebook. The refusal shows in what the bridge's questions answer.
        auto denied = openNotebook(QStringLiteral("variant=denied&lang=") + lang, lang);
        QVERIFY(denied);
        QCOMPARE(awaitTask(denied->bridge->probe(), 10000), std::optional<QString>(QStringLiteral("denied")));
        QVERIFY(awaitTask(denied->bridge->accessDenied(), 10000));
        QVERIFY(!awaitTask(denied->bridge->inputReady(), 10000));

        auto loading = openNotebook(QStringLiteral("variant=loading&lang=") + lang, lang);
        QVERIFY(loading);
        QCOMPARE(awaitTask(loading->bridge->probe(), 10000), std::optional<QString>(QStringLiteral("loading")));
        // The same page goes from "loading" to "ready" without a reload, so probe() has to look
        // afresh each time it is asked.
        loading->eval(QStringLiteral("zqFixture.finishLoading()"));
        QCOMPARE(awaitTask(loading->bridge->probe(), 10000), std::optional<QString>(QStringLiteral("ready")));

        // Refusal words inside the conversation never count.
        loading->eval(QStringLiteral("zqFixture.addTurn('Why do I see access denied?', ['Access denied means you need access; request access from the owner.'])"));
        QCOMPARE(awaitTask(loading->bridge->accessDenied(), 10000), false);
    }

    // Each row builds its turns with a script and gives the plain text that
    // window.zqNotebook.latest() must return for the last answer.
    void latestAnswerTextIsShapedForReading_data()
    {
        QTest::addColumn<QString>("turns");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paragraphs") << "zqFixture.addTurn('Apa itu niat?', ['Niat adalah maksud hati.', 'Tempatnya di hati.'])"
                                    << "Niat adalah maksud hati.\n\nTempatnya di hati.";
        // The doubled backslash leaves the two characters \n for JavaScript to read. A real line
        // break would end the quoted text too early and make the script invalid.
        QTest::newRow("line break") << "zqFixture.addTurn('Apa itu niat?', ['Niat adalah maksud hati,\\ntempatnya di hati.'])"
                                    << "Niat adalah maksud hati,\ntempatnya di hati.";
        // Items get a bullet and are set apart by an empty line, just as paragraphs are.
        QTest::newRow("list") << "zqFixture.addTurn('Apa rukun wudu?', [{ ul: ['Niat', 'Membasuh muka'] }])"
                              << "• Niat\n\n• Membasuh muka";
        // Cells are joined by a tab and rows by an empty line; the head row is treated like the
        // others.
        QTest::newRow("table") << "zqFixture.addTurn('Apa hukumnya?', [{ table: [['Rukun', 'Hukum'], ['Niat', 'Wajib']], head: true }])"
                               << "Rukun\tHukum\n\nNiat\tWajib";
        QTest::newRow("video address in capitals, broken by blanks")
            << "zqFixture.addTurn('Ada kajiannya?', ['Kajian: YOUTU.BE / a1B2c3D4e5F.'])" << "Kajian: https://youtu.be/a1B2c3D4e5F.";
        // The repair is limited to the video host; another address with the same blanks is
        // returned as it was written.
        QTest::newRow("address of another site") << "zqFixture.addTurn('Ada kajiannya?', ['Kajian: example.com / a1B2c3D4e5F.'])"
                                                 << "Kajian: example.com / a1B2c3D4e5F.";
        // Controls inside the answer are left out, with the line breaks they hold.
        const QString build = QStringLiteral(
            "function el(tag, attrs, kids) { var e = document.createElement(tag); "
            "  Object.keys(attrs).forEach(function (k) { e.setAttribute(k, attrs[k]); }); "
            "  kids.forEach(function (k) { e.appendChild(typeof k === 'string' ? document.createTextNode(k) : k); }); return e; } "
            "var md = document.querySelectorAll('.rendered-markdown'); md = md[md.length - 1]; ");
        // The build text has to follow addTurn(), because it picks the last .rendered-markdown on
        // the page. The action row and the element with the button role vanish with their text,
        // while the bold word stays within its line.
        QTest::newRow("controls and a quote")
            << "zqFixture.addTurn('Apa itu niat?', ['Niat adalah maksud hati.']); " + build +
                   "md.appendChild(el('div', { class: 'message-actions' }, ['Salin', el('br', {}, []), 'Bagikan'])); "
                   "md.appendChild(el('blockquote', {}, ['Amal ', el('b', {}, ['tergantung']), ' niatnya.'])); "
                   "md.appendChild(el('span', { role: 'button' }, ['Suka']))"
            << "Niat adalah maksud hati.\n\nAmal tergantung niatnya.";
        // The paragraph inside a list item adds no break of its own after the bullet. The line
        // break in the second item becomes a single \n, the button's text is dropped, and the
        // blank in front of it is cut from the end: "Membasuh\nmuka".
        QTest::newRow("list and break in a quote")
            << "zqFixture.addTurn('Apa rukun wudu?', ['Rukunnya:']); " + build +
                   "md.appendChild(el('blockquote', {}, [el('ul', {}, [el('li', {}, [el('p', {}, ['Niat'])]), "
                   "  el('li', {}, ['Membasuh', el('br', {}, []), 'muka ', el('button', {}, ['Salin'])])])]))"
            << "Rukunnya:\n\n\u2022 Niat\n\n\u2022 Membasuh\nmuka";
        // latest() is called once before the turn is removed, so an answer remembered from that
        // call would come back in place of the one now last.
        QTest::newRow("last turn removed")
            << "zqFixture.addTurn('Apa itu niat?', ['Niat adalah maksud hati.']); zqFixture.addTurn('Apa itu wudu?', ['Wudu adalah bersuci.']); "
               "window.zqNotebook.latest(); var all = document.querySelectorAll('.chat-message-pair'); all[all.length - 1].remove()"
            << "Niat adalah maksud hati.";
    }
    // What copies, the transcript and answer progress carry.
    void latestAnswerTextIsShapedForReading()
    {
        QFETCH(QString, turns);
        QFETCH(QString, expected);
        // Starts from an empty conversation, so the last answer can only be one that the row has
        // added.
        auto h = openNotebook(QStringLiteral("turns=0"));
        QVERIFY(h);
        // The closing 1 makes the script's value a plain number, whatever the row's last statement
        // returns.
        h->eval(turns + QStringLiteral("; 1"));
        QCOMPARE(h->eval(QStringLiteral("window.zqNotebook.latest()")).toString(), expected);
    }

    void transcriptKeepsRepeatedTurnsButListsEachTextOnce()
    {
        auto h = openNotebook(QStringLiteral("turns=0"));
        QVERIFY(h);
        // The questions are equal, and the answers share their beginning but not their end, so
        // dropping repeats has to compare whole texts.
        h->eval(QStringLiteral("zqFixture.addTurn('Apa itu wudu?', ['Wudu adalah bersuci dengan air.']); "
                               "zqFixture.addTurn('Apa itu wudu?', ['Wudu adalah bersuci dengan air pada anggota tertentu.']); 1"));
        const QString separator = QStringLiteral("\n\n────────────────────\n\n");
        QCOMPARE(awaitTask(h->bridge->conversation(), 10000),
                 QStringLiteral("PERTANYAAN 1\nApa itu wudu?") + separator + QStringLiteral("JAWABAN 1\nWudu adalah bersuci dengan air.") +
                     separator + QStringLiteral("PERTANYAAN 2\nApa itu wudu?") + separator +
                     QStringLiteral("JAWABAN 2\nWudu adalah bersuci dengan air pada anggota tertentu."));
        const QList<VelmoraChatMessage> history = awaitTask(h->bridge->conversationHistory(), 10000);
        // Four texts are on the page, but the repeated question is listed once: 4 - 1 = 3.
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.at(0).isUser, true);
        QCOMPARE(history.at(1).text, QStringLiteral("Wudu adalah bersuci dengan air."));
        // Ids count from zero after the repeat has been dropped. Counted by place on the page, the
        // last answer would have been history_3.
        QCOMPARE(history.at(2).id, QStringLiteral("history_2"));
    }

    void outputLanguageWithoutAMatchingOptionClosesTheDialog()
    {
        auto h = openNotebook();
        QVERIFY(h);
        // Neither of these options matches the alias, so the dialog opens properly but offers
        // nothing to choose.
        h->eval(QStringLiteral("zqFixture.setLanguageOptions(['Default', 'Français'])"));
        const PageBridge::OutputLanguageResult result = awaitTask(h->bridge->setOutputLanguage({QStringLiteral("english")}), 25000);
        QCOMPARE(result.ok, false);
        QCOMPARE(result.reason, QStringLiteral("option"));
        // A failure must not leave the provider's dialog standing over the page, nor change the
        // language that was set.
        QVERIFY(h->waitFor(QStringLiteral("!document.querySelector('configure-user-settings')")));
        QCOMPARE(h->eval(QStringLiteral("zqFixture.state.outputLanguage")).toString(), QStringLiteral("Default"));
        // A list with nothing but blanks names no language at all. It gets a reason of its own,
        // "unsupported", apart from the "option" of a language that the dialog does not offer.
        const PageBridge::OutputLanguageResult none = awaitTask(h->bridge->setOutputLanguage({QStringLiteral("  ")}), 25000);
        QCOMPARE(none.reason, QStringLiteral("unsupported"));
    }

    void backgroundPauseStopsThePageWork()
    {
        auto h = openNotebook();
        QVERIFY(h);
        QSignalSpy started(h->bridge.get(), &PageBridge::answerStarted);
        h->bridge->pause();
        QVERIFY(h->waitFor(QStringLiteral("window._zqBackgroundPaused === true")));
        // The fixture itself keeps running during the pause, so the answer really starts; it is
        // the page scripts that must not report it.
        h->eval(QStringLiteral("zqFixture.startAnswer('Apa itu tayamum?')"));
        QTest::qWait(900);
        QCOMPARE(started.size(), 0);
        h->bridge->resume();
        QVERIFY(h->waitFor(QStringLiteral("window._zqBackgroundPaused === false")));
        // The answer began during the pause and goes on after it. It is still reported as started,
        // and once.
        h->eval(QStringLiteral("zqFixture.streamAnswer('Tayamum adalah bersuci dengan debu.', true)"));
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 5000);
    }
};

// Q_OBJECT in a .cpp file needs the moc output included in that same file, after the class is
// complete.
QTEST_MAIN(PageBridgeTest)
#include "page_bridge_test.moc"
