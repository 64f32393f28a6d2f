/*
 * Drives one room tab's web view through address fetching, loading, readiness, failure, recovery
 * and sign-in, without a real browser or network. A test usually builds a Fixture, which first
 * installs short timings and canned services as process-wide overrides and only then creates the
 * view, because the view works from them. The test then plays the browser engine: it moves the
 * held clock, queues probe answers and emits the fake page's signals. Results are read from the
 * view's display state, the shared tab object, the fake page's recorded calls and the reports that
 * reached the fake server. Code that runs from the event loop is awaited with QTRY macros, while
 * plain QCOMPARE checks require the change to have happened already.
 */
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/app_copy.h"
#include "core/design/app_theme.h"
#include "core/loc.h"
#include "core/text_keys.h"
#include "coro_test.h"
#include "fake_http_server.h"
#include "fake_page_controller.h"
#include "layout_check.h"
#include "log_capture.h"
#include "models/google_connection_purpose.h"
#include "services/agent_access_exception.h"
#include "services/agent_session_manager.h"
#include "services/auth_service.h"
#include "services/bookmark_service.h"
#include "widgets/snack_bar_host.h"
#include "widgets/snack_bar_message.h"
#include "models/bookmark_model.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "widgets/app_error_state.h"
#include "widgets/room/page_bridge.h"
#include "widgets/room/page_scripts.h"
#include "widgets/room/single_agent_tab_web_view.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// Serves both as the fetched address and as the page's current URL once it is on the notebook, so
// tests can compare the two directly.
const QString kAddress = QStringLiteral("https://notebook.provider.test/notebook/n1");

// One open tab in the room, its view on the page-controller fake, and the
// outside services answered from fields.
struct Fixture {
    // Members are destroyed in reverse order of declaration, so the environment and the report
    // server outlive the widgets that use them.
    TestEnvironment env;
    FakeHttpServer reports;
    QWidget host;
    std::shared_ptr<AgentSessionTab> tab;
    // Declared after host, which is its Qt parent, so it is destroyed first. The other way round,
    // host would delete the view as its child and this pointer would delete it a second time.
    std::unique_ptr<SingleAgentTabWebView> view;

    QStringList addresses{kAddress}; // one per fetch; the last one repeats
    std::exception_ptr fetchError;
    // Holds one entry per fetch in call order, so its size is also the number of fetches. False is
    // the ordinary first fetch and true is one that asks for a fresh address.
    QList<bool> forcedFetches;
    // Kept from the latest fetch so a test can deliver a background address update whenever it
    // likes, long after the fetch itself has finished.
    AgentService::UrlUpdated lastOnUpdated;
    // Answer to the session restore that goes with the address fetch. With false, no page is
    // created and the tab stops at the same-account panel.
    bool live = true;
    std::optional<bool> liveCookie; // undecided
    QVariant signInResult;
    int signInOpened = 0;
    QStringList submitted; // "code stage"

    QStringList probeAnswers; // consumed one per probe; "loading" afterwards
    // Raised after the onScript hook has run for the same probe, so inside the hook it still
    // counts the earlier probes only: 1 means the second probe is being evaluated now.
    int probes = 0;
    // Runs before the script's answer is chosen, which lets a test close the room or lose the web
    // process in the middle of an evaluation.
    std::function<void(const QString &)> onScript;

    Fixture()
    {
        TestHosts::install();
        reports.serveAsFunctionsHost();
        reports.setReply("POST", "/reportAuthFailure", ScriptedReply::json(200, "{}"));
        // Load age now moves only through advance(). The limit tests depend on this, since they
        // check values such as 119 s against 120 s and start + 1000 exactly.
        env.clock->holdElapsed();
        SingleAgentTabWebView::Timings t;
        t.readinessPollMs = 5;
        // Ten minutes keeps the input recovery timer out of every test that does not shorten it.
        // If it fired, its extra scripts would upset tests that look at the last or the counted
        // evaluations.
        t.inputRecoveryMs = 600000;
        t.evaluationLimitMs = 500;
        t.accessRetryDelayMs = 5;
        t.signInSwitchMs = 20;
        t.sessionRestoreLimitMs = 200;
        t.coverFadeMs = 0;
        // The override is static and replaces the whole set. A test that needs other values must
        // set them after building the Fixture and before open(), or this call would overwrite
        // them.
        SingleAgentTabWebView::setTimingsForTests(t);

        SingleAgentTabWebView::Services s;
        s.fetchAgentUrl = [this](QString, std::optional<UserModel>, bool force,
                                 AgentService::UrlUpdated onUpdated) -> QCoro::Task<QString> {
            forcedFetches << force;
            lastOnUpdated = onUpdated;
            const std::exception_ptr error = fetchError;
            // The list shrinks until one entry is left. With {kAddress, other} the first fetch
            // gets kAddress and each later one gets other; with a single entry each fetch gets the
            // same address.
            const QString address = addresses.size() > 1 ? addresses.takeFirst() : addresses.value(0);
            // The values go in as parameters of a captureless coroutine, because parameters are
            // copied into the coroutine frame. Captures would live in the temporary lambda object,
            // which is gone at the end of this statement, and a later resume would read freed
            // memory.
            return [](std::exception_ptr e, QString a) -> QCoro::Task<QString> {
                // Thrown inside the coroutine, so the error reaches the view when it awaits the
                // task and not as an exception out of the service call itself.
                if (e)
                    std::rethrow_exception(e);
                co_return a;
            }(error, address);
        };
        s.restoreWebSession = [this](QString) -> QCoro::Task<bool> {
            // Read at the moment of the call, so a test can change the field between two calls, as
            // the same-account test does before its verified return.
            const bool answer = live;
            return [](bool a) -> QCoro::Task<bool> { co_return a; }(answer);
        };
        s.hasLiveSession = [this](PageController *) -> QCoro::Task<std::optional<bool>> {
            const std::optional<bool> answer = liveCookie;
            return [](std::optional<bool> a) -> QCoro::Task<std::optional<bool>> { co_return a; }(answer);
        };
        // The answer travels as a QVariant holding a GoogleConnectionResult. Left unset it is an
        // invalid variant, which stands for neither deferred nor verified.
        s.openGoogleSignIn = [this](QWidget *) -> QCoro::Task<QVariant> {
            ++signInOpened;
            const QVariant answer = signInResult;
            return [](QVariant a) -> QCoro::Task<QVariant> { co_return a; }(answer);
        };
        // Only the code and the stage are kept, joined by a space, because those two show which
        // failure the report button handed over.
        s.submitReport = [this](QWidget *, QString code, std::optional<QString>, QString stage,
                                std::optional<RoomFailure>, QList<QPair<QString, bool>>) -> QCoro::Task<void> {
            submitted << code + QLatin1Char(' ') + stage;
            return []() -> QCoro::Task<void> { co_return; }();
        };
        SingleAgentTabWebView::setServicesForTests(s);

        // The session manager is a process-wide singleton. Opening an agent opens the room and
        // makes the tab that the fixture and the view then share, so a test can read the view's
        // effects straight from the tab.
        AgentSessionManager::instance().openAgent(AgentModel::defaultAgents().first());
        tab = AgentSessionManager::instance().activeTab();
        host.resize(800, 700);
    }
    ~Fixture()
    {
        // The view goes first, while its tab and the session manager are still in place. Resetting
        // the manager afterwards keeps an open room or tab from leaking into the next test.
        view.reset();
        AgentSessionManager::resetForTests();
    }

    // The view with its page created and the first load started.
    void open(bool startLoad = true)
    {
        // The check macros below return from open() alone and not from the calling test. A caller
        // that uses page() after a failed open() would therefore hold a null pointer, which is why
        // openReady() tests for it.
        view = std::make_unique<SingleAgentTabWebView>(tab, true, &host);
        view->resize(host.size());
        host.show();
        // Any state other than fetching ends the wait. For a failure or a same-account panel there
        // is no page, so the function leaves early and installs no evaluator.
        QTRY_VERIFY(view->display() != SingleAgentTabWebView::Display::fetching);
        if (view->display() != SingleAgentTabWebView::Display::page)
            return;
        QVERIFY(page());
        // Set only after the page exists, and no event loop runs between here and the return.
        // Answers that a test queues right after open() are thus in place before the first counted
        // probe.
        page()->evaluator = [this](const QString &script) -> QVariant {
            if (onScript)
                onScript(script);
            if (script == PageScripts::probeScript()) {
                ++probes;
                // An empty queue answers "loading", which holds the tab short of ready for as long
                // as the test wants without having to queue anything.
                return probeAnswers.isEmpty() ? QStringLiteral("loading") : probeAnswers.takeFirst();
            }
            if (script == PageScripts::presenceCheckScript())
                return true;
            if (script == PageScripts::accessDeniedScript())
                return false;
            return true;
        };
        // Plays the engine's own start signal. Passing false leaves the page as the view made it,
        // for tests that look only at what the fetch led to.
        if (startLoad)
            emit page()->loadStarted(QUrl(*tab->notebookUrl));
    }

    // The view with its page on the notebook, past the readiness check;
    // false when the tab never became ready.
    bool openReady()
    {
        open();
        if (!page())
            return false;
        page()->currentUrl = QUrl(kAddress);
        // At 700 ms of load age a single "ready" answer completes the tab. A younger page, such as
        // one at 300 ms, needs two in a row, and the one answer queued below would not be enough.
        env.clock->advance(700);
        probeAnswers = {"ready"};
        return QTest::qWaitFor([this] { return tab->sessionReady; });
    }

    // Null while the tab has no controller, since casting a null pointer gives null.
    FakePageController *page() const { return qobject_cast<FakePageController *>(tab->controller.data()); }

    int reportsOf(const QString &code) const
    {
        int n = 0;
        // Both separators belong to the match, so a shorter code is not counted inside a longer
        // one: "http-50" does not match "&code=http-500&". The code is compared as plain text, so
        // it must hold no character that form encoding would change.
        for (const RecordedRequest &r : reports.requests())
            if (r.body.contains(QByteArray("&code=") + code.toUtf8() + '&'))
                ++n;
        return n;
    }
    // Compares the whole script text, so a script built with parameters counts only for the same
    // parameters.
    int evaluatedCount(const QString &script) const { return page() ? int(page()->evaluated.count(script)) : 0; }
};

} // namespace

// Qt Test runs each private slot, and a slot ending in _data supplies the rows for the slot of the
// same name. Each row runs the test body from the start, so a body that builds a Fixture gets a
// new one per row.
class AgentTabViewTest : public QObject {
    Q_OBJECT

private slots:
    // ---- time-out rule ------------------------------------------------

    void timeoutRule_data()
    {
        // Two limits meet here. Without progress in the last 60 s the load ends at 120 s, and with
        // recent progress it may go on to 240 s but no further. All edges are inclusive: at 150 s,
        // progress 59 s ago still saves the load and 60 s ago does not, while at 240 s even
        // progress just now is too late.
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<int>("sinceProgress"); // -1: no progress seen
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("119 s, no progress") << 119 << -1 << false;
        QTest::newRow("120 s, no progress") << 120 << -1 << true;
        QTest::newRow("150 s, progress 59 s ago") << 150 << 59 << false;
        QTest::newRow("150 s, progress 60 s ago") << 150 << 60 << true;
        QTest::newRow("239 s, progress just now") << 239 << 0 << false;
        QTest::newRow("240 s, progress just now") << 240 << 0 << true;
        QTest::newRow("0 s") << 0 << -1 << false;
    }
    void timeoutRule()
    {
        QFETCH(int, elapsed);
        QFETCH(int, sinceProgress);
        QFETCH(bool, timedOut);
        // The optional keeps "no progress seen" apart from 0, which means progress at this very
        // moment and would extend the load.
        const std::optional<int> s = sinceProgress < 0 ? std::nullopt : std::optional<int>(sinceProgress);
        QCOMPARE(SingleAgentTabWebView::shouldTimeoutRoomLoad(elapsed, s), timedOut);
    }

    void loadErrorCodes_data()
    {
        QTest::addColumn<int>("engineCode");
        QTest::addColumn<QString>("code");
        QTest::newRow("name not resolved") << -105 << "load-name-not-resolved";
        QTest::newRow("connection refused") << -102 << "load-connection-refused";
        QTest::newRow("certificate authority") << -202 << "load-cert-authority-invalid";
        // The number is appended with its sign, which gives the double hyphen: "load-" followed by
        // "-999". Zero is no error number at all and has its own word.
        QTest::newRow("no name known") << -999 << "load--999";
        QTest::newRow("no code") << 0 << "load-unknown";
    }
    void loadErrorCodes()
    {
        QFETCH(int, engineCode);
        QFETCH(QString, code);
        QCOMPARE(SingleAgentTabWebView::loadErrorCode(engineCode), code);
    }

    // ---- address fetch --------------------------------------------------

    void aFetchedAddressIsLoadedInANewPagePinnedToNoOneWithoutAnAccount()
    {
        Fixture fx;
        fx.open(false);
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::page);
        QCOMPARE(fx.tab->notebookUrl, std::optional<QString>(kAddress));
        // The loaded address must equal the fetched one to the letter. With no account known,
        // nothing may be added to it to select one.
        QCOMPARE(fx.page()->loads, QList<QUrl>{QUrl(kAddress)});
        QCOMPARE(fx.page()->handlerNames, PageBridge::handlerNames());
        QCOMPARE(fx.page()->settingsApplied.size(), 1);
        QCOMPARE(fx.page()->settingsApplied.first().userAgent, QString::fromLatin1(SingleAgentTabWebView::kUserAgent));
        QCOMPARE(fx.page()->userScripts.size(), 1);
        // No load start was emitted in this test, so polling and the cover must come from creating
        // the page and not from the engine's first signal.
        QVERIFY(fx.view->readinessPolling());
        QVERIFY(fx.view->cover()->isVisible());
        QCOMPARE(fx.view->objectName(), QStringLiteral("agent_tab_") + fx.tab->agent.agentId + QLatin1Char('_')
                                            + QString::number(fx.tab->id));
    }

    void fetchFailuresBecomePanelTexts_data()
    {
        // The code "!" is a marker for the test body, meaning an exception of another type. An
        // empty reason stands for no reason at all.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const QString connect = Loc::tr(TextKeys::roomConnectFailed);
        QTest::newRow("unauthenticated") << "unauthenticated" << "" << "x" << Loc::tr(TextKeys::roomAuthDisconnected);
        QTest::newRow("provisioning") << "failed-precondition" << "access_provisioning" << "x"
                                      << Loc::tr(TextKeys::roomPreparing);
        QTest::newRow("rate limited") << "resource-exhausted" << "request_rate_limited" << "x"
                                      << Loc::tr(TextKeys::roomRequestLimited);
        // The service's own words, shown as they stand (no markup read).
        QTest::newRow("unavailable") << "unavailable" << "" << "Layanan <b>sibuk</b> & penuh"
                                     << "Layanan <b>sibuk</b> & penuh";
        // A code the view has no text for is appended in brackets to help with support. The next
        // row's code contains capitals and a space, so it does not have the form of a code and is
        // left out of what the user sees.
        QTest::newRow("unknown code") << "invalid-argument" << "" << "x" << connect + " (invalid-argument)";
        QTest::newRow("odd code") << "Invalid Argument" << "" << "x" << connect;
        QTest::newRow("not an access error") << "!" << "" << "" << connect;
    }
    void fetchFailuresBecomePanelTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        Fixture fx;
        // The two exception types take different paths to the same panel. The plain
        // runtime_error's own text, "socket closed", must not appear; the user sees only the
        // general connection message.
        if (code == QLatin1String("!"))
            fx.fetchError = std::make_exception_ptr(std::runtime_error("socket closed"));
        else
            fx.fetchError = std::make_exception_ptr(AgentAccessException(
                code, message, reason.isEmpty() ? std::nullopt : std::optional<QString>(reason)));
        fx.open();
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::loadFailure);
        QCOMPARE(fx.tab->errorMessage, std::optional<QString>(shown));
        QVERIFY(fx.view->errorPanel());
        QCOMPARE(fx.view->errorPanel()->messageView()->text(), shown);
        QVERIFY(fx.view->errorPanel()->actionButton());
        QVERIFY(!fx.view->errorPanel()->fields().steps.isEmpty());
        QVERIFY(fx.tab->failure);
        QCOMPARE(fx.tab->failure->stage, QStringLiteral("agent-url"));
        // The failure carries the id of the attempt it belongs to. A retry gets a new id, so a
        // later report can still be matched to the right attempt.
        QCOMPARE(fx.tab->failure->attemptId, fx.tab->diagnosticId);
        QVERIFY(!fx.tab->controller); // no page made for a failed fetch
    }

    void anEmptyAddressShowsPreparingAndRetryFetchesAfresh()
    {
        Fixture fx;
        // The first fetch succeeds but returns an empty address, which counts as still being
        // prepared and not as an address to load. The second fetch then gets the real one.
        fx.addresses = {QString(), kAddress};
        fx.open(false);
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::loadFailure);
        QCOMPARE(fx.view->errorPanel()->messageView()->text(), Loc::tr(TextKeys::roomPreparing));
        const QString firstAttempt = fx.tab->diagnosticId;
        fx.view->errorPanel()->actionButton()->click();
        QTRY_COMPARE(fx.view->display(), SingleAgentTabWebView::Display::page);
        // Retry must force the fetch. An unforced one could be answered with the same unusable
        // address again.
        QCOMPARE(fx.forcedFetches, (QList<bool>{false, true}));
        QVERIFY(fx.tab->diagnosticId != firstAttempt);
        QVERIFY(!fx.tab->failure);
        QVERIFY(fx.tab->controller);
    }

    void withoutALiveGoogleSessionTheSameAccountPanelShowsAndOnlyAVerifiedReturnFetchesAgain()
    {
        Fixture fx;
        fx.live = false;
        fx.open();
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::sameAccount);
        QVERIFY(!fx.tab->controller);
        QCOMPARE(fx.view->errorPanel()->titleView()->text(), Loc::tr(TextKeys::roomSameAccountTitle));

        // A deferred sign-in counts as no sign-in: the window was opened once, but the panel stays
        // and the fetch count remains at 1.
        fx.signInResult = QVariant::fromValue(GoogleConnectionResult::deferred);
        awaitTask(fx.view->handOffToGoogleSignIn());
        QCOMPARE(fx.signInOpened, 1);
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::sameAccount);
        QCOMPARE(fx.forcedFetches.size(), 1);

        // Both changes are needed. The verified result starts the new fetch, and the restore that
        // follows it must now succeed, or the tab would end on the same panel again.
        fx.live = true;
        fx.signInResult = QVariant::fromValue(GoogleConnectionResult::verified);
        awaitTask(fx.view->handOffToGoogleSignIn());
        QTRY_COMPARE(fx.view->display(), SingleAgentTabWebView::Display::page);
        QCOMPARE(fx.forcedFetches, (QList<bool>{false, true}));
        QVERIFY(fx.tab->controller);
    }

    void aNewerAddressFromTheBackgroundNeverInterruptsAConversation()
    {
        Fixture fx;
        fx.open();
        QVERIFY(fx.lastOnUpdated);
        const QString newer = QStringLiteral("https://notebook.provider.test/notebook/n2");
        // One message is enough to make this a conversation. Loading another address now would
        // throw away the page the user is talking to.
        fx.tab->messages << VelmoraChatMessage{QStringLiteral("history_0"), QStringLiteral("Apa itu qiyas?"), true,
                                               QDateTime::currentDateTime()};
        fx.lastOnUpdated(newer);
        QCOMPARE(fx.page()->loads.size(), 1);
        QCOMPARE(fx.tab->notebookUrl, std::optional<QString>(kAddress));

        // With no messages left the same callback may replace the address. The checks below follow
        // without waiting, so the tab's address and the page load must both change within the
        // call.
        fx.tab->messages.clear();
        fx.lastOnUpdated(newer);
        QCOMPARE(fx.tab->notebookUrl, std::optional<QString>(newer));
        QCOMPARE(fx.page()->loads.last(), QUrl(newer));
    }

    // ---- readiness --------------------------------------------------------

    void readiness_data()
    {
        // afterMs is the load age at which the probes run, and readyAtProbe is the number of the
        // probe that completes the tab.
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("readyAtProbe");
        QTest::newRow("one ready at 300 ms is not enough") << 300 << QStringList{"ready", "ready"} << 2;
        QTest::newRow("one ready at 700 ms is enough") << 700 << QStringList{"ready"} << 1;
        // The first "ready" counts one, "loading" sets the count back to zero, and the next two
        // count one and two, so the tab completes at the fourth probe.
        QTest::newRow("loading starts the count again") << 300 << QStringList{"ready", "loading", "ready", "ready"} << 4;
        // The first probe finds no script and has it put into the page. That answer counts for
        // nothing, so two "ready" answers must still follow, which makes three probes.
        QTest::newRow("a page without the script gets it") << 300 << QStringList{"missing", "ready", "ready"} << 3;
    }
    void readiness()
    {
        QFETCH(int, afterMs);
        QFETCH(QStringList, answers);
        QFETCH(int, readyAtProbe);
        Fixture fx;
        fx.open();
        fx.probeAnswers = answers;
        fx.page()->currentUrl = QUrl(kAddress);
        fx.env.clock->advance(afterMs);
        int probesAtReady = -1;
        // The probe count is taken inside the signal. Read after the wait below, it could already
        // include a later probe and would hide one that ran too many.
        QObject::connect(fx.view.get(), &SingleAgentTabWebView::ready, [&] { probesAtReady = fx.probes; });
        QTRY_VERIFY(fx.tab->sessionReady);
        QCOMPARE(probesAtReady, readyAtProbe);
        QVERIFY(!fx.view->readinessPolling());
        QVERIFY(!fx.view->cover()->isVisible());
        QVERIFY(!fx.tab->isLoading);
        QCOMPARE(fx.evaluatedCount(PageScripts::activateControllerScript()), 1);
        // The check for the page's own script runs only after a "missing" answer. A page that
        // answers the first probe must not be given that script again.
        QCOMPARE(fx.evaluatedCount(PageScripts::presenceCheckScript()) > 0, answers.first() == QLatin1String("missing"));
        // The conversation list is requested after the tab has turned ready, so it needs a wait of
        // its own. Exactly one request is allowed.
        QTRY_COMPARE(fx.evaluatedCount(PageScripts::conversationListScript()), 1);
        QCOMPARE(fx.env.preferences->values.value(QStringLiteral("google_session_ready")), QVariant(true));
    }

    void aRoomHiddenWhileTheTabCompletesLeavesItReadyAndPaused()
    {
        Fixture fx;
        fx.open();
        fx.page()->currentUrl = QUrl(kAddress);
        // The clock is not moved here, so the page is still young and needs two "ready" answers.
        fx.probeAnswers = {"ready", "ready"};
        // Closes the room at the worst moment, from inside the activation script, when the tab has
        // passed its probes but is not yet marked ready.
        fx.onScript = [](const QString &script) {
            if (script == PageScripts::activateControllerScript())
                AgentSessionManager::instance().closeRoom();
        };
        QTRY_VERIFY(fx.tab->sessionReady);
        QVERIFY(!AgentSessionManager::instance().roomOpen());
        QCOMPARE(fx.page()->evaluated.last(), PageScripts::conversationListScript());
        // A pause sent before the activation would be undone by it, so the last pause must come
        // after the activation. Only then does a tab that completed behind a closed room stay
        // quiet.
        QVERIFY(fx.page()->evaluated.lastIndexOf(PageScripts::pauseScript())
                > fx.page()->evaluated.indexOf(PageScripts::activateControllerScript()));
    }

    void closingTheRoomStopsPollingAndOpeningItRestartsWithoutReloading()
    {
        Fixture fx;
        fx.open();
        fx.page()->currentUrl = QUrl(kAddress);
        // Proves that polling is running first. Otherwise the unchanged count further down could
        // also mean that it never began.
        QTRY_VERIFY(fx.probes > 0);
        AgentSessionManager::instance().closeRoom();
        QVERIFY(!fx.view->readinessPolling());
        // The load's start time is dropped as well, so time spent with the room closed does not
        // count towards the load's time limit.
        QVERIFY(!fx.view->loadStartedAt());
        QVERIFY(fx.page()->evaluated.contains(PageScripts::pauseScript()));
        const int probes = fx.probes;
        // Thirty milliseconds is about six poll intervals, enough for a timer left running to show
        // up in the count.
        QTest::qWait(30);
        QCOMPARE(fx.probes, probes);

        // Opening the same agent returns to the existing tab. The unchanged load and reload counts
        // below show that the page was kept and only its polling was resumed.
        AgentSessionManager::instance().openAgent(fx.tab->agent);
        QVERIFY(fx.view->readinessPolling());
        QVERIFY(fx.page()->evaluated.contains(PageScripts::unpauseScript()));
        QTRY_VERIFY(fx.probes > probes);
        QCOMPARE(fx.page()->loads.size(), 1);
        QCOMPARE(fx.page()->reloads, 0);
    }

    // ---- time-out -------------------------------------------------------

    void aLoadWithoutProgressTimesOutAt120sAndReportsOnce()
    {
        Fixture fx;
        fx.open();
        fx.page()->currentUrl = QUrl(kAddress);
        fx.env.clock->advance(119 * 1000);
        // Gives the 5 ms poll several turns to judge the load at 119 s, one second short of the
        // limit.
        QTest::qWait(30);
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::page);

        QSignalSpy failed(fx.view.get(), &SingleAgentTabWebView::failed);
        fx.env.clock->advance(1000);
        QTRY_COMPARE(fx.view->display(), SingleAgentTabWebView::Display::loadFailure);
        QCOMPARE(failed.size(), 1);
        QVERIFY(fx.tab->timeout);
        QCOMPARE(fx.tab->failure->stage, QStringLiteral("composer-ready"));
        QCOMPARE(fx.tab->failure->code, QStringLiteral("not-ready-timeout"));
        QCOMPARE(fx.view->errorPanel()->messageView()->text(), Loc::tr(TextKeys::roomNotReadyBody));
        QVERIFY(!fx.view->readinessPolling());
        // The report goes out over the fake server and arrives later, while the panel and the
        // failed signal are already there.
        QTRY_COMPARE(fx.reportsOf(QStringLiteral("not-ready-timeout")), 1);

        // The report button sends the tab's own failure.
        fx.view->errorPanel()->secondaryButton()->click();
        QTRY_COMPARE(fx.submitted, QStringList{"not-ready-timeout composer-ready"});
    }

    void recentProgressExtendsTheLoadTo240s()
    {
        Fixture fx;
        fx.open();
        fx.page()->currentUrl = QUrl(kAddress);
        // At 150 s without progress the load is already past its limit. The progress signal must
        // follow at once, before an event loop lets a poll see that state.
        fx.env.clock->advance(150 * 1000);
        emit fx.page()->loadProgress(60);
        fx.env.clock->advance(59 * 1000); // 209 s, progress 59 s ago
        QTest::qWait(30);
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::page);
        emit fx.page()->loadProgress(80);
        // Progress was seen 31 s ago, well within the 60 s, so it is the 240 s limit that ends
        // this load and not a lack of progress.
        fx.env.clock->advance(31 * 1000); // 240 s
        QTRY_COMPARE(fx.view->display(), SingleAgentTabWebView::Display::loadFailure);
        QVERIFY(fx.tab->timeout);
    }

    void aRepeatedFullProgressCountsOnceAndZeroNever()
    {
        Fixture fx;
        fx.open();
        fx.page()->currentUrl = QUrl(kAddress);
        AgentSessionManager::instance().closeRoom(); // no polling in between
        // A load start also sets the progress time, which makes it the base value for the
        // comparisons below.
        emit fx.page()->loadStarted(QUrl(kAddress));
        const qint64 start = *fx.view->lastProgressAt();
        fx.env.clock->advance(1000);
        emit fx.page()->loadProgress(0);
        QCOMPARE(*fx.view->lastProgressAt(), start);
        emit fx.page()->loadProgress(100);
        QCOMPARE(*fx.view->lastProgressAt(), start + 1000);
        fx.env.clock->advance(1000);
        // The engine may repeat 100 for a page that is already complete. Counting it would keep
        // pushing the time limit away, so the value stays at start + 1000.
        emit fx.page()->loadProgress(100);
        QCOMPARE(*fx.view->lastProgressAt(), start + 1000);
        // A value that differs from the last one is real movement again, even when it is lower, so
        // the time moves to start + 2000.
        emit fx.page()->loadProgress(50);
        QCOMPARE(*fx.view->lastProgressAt(), start + 2000);
    }

    // ---- access denied ----------------------------------------------------

    void fiveRefusalsAreRetriedWithFreshAddressesAndTheSixthShowsThePermissionPanel()
    {
        Fixture fx;
        fx.open();
        fx.page()->currentUrl = QUrl(kAddress);
        // More refusals than can be used up, so the run must end through the view's own limit and
        // not because the queue falls back to "loading".
        fx.probeAnswers = QStringList(20, QStringLiteral("denied"));
        QSignalSpy failed(fx.view.get(), &SingleAgentTabWebView::failed);
        QTRY_COMPARE(fx.view->display(), SingleAgentTabWebView::Display::permission);
        // One ordinary fetch, then five forced ones for the five retries. The sixth refusal shows
        // the panel without fetching again, which also gives six probes in all.
        QCOMPARE(fx.forcedFetches, (QList<bool>{false, true, true, true, true, true}));
        // Each retry received the same address as before, so the page is reloaded in place. A
        // different address is loaded as a new one instead.
        QCOMPARE(fx.page()->reloads, 5);
        QCOMPARE(fx.probes, 6);
        QCOMPARE(failed.size(), 1);
        QVERIFY(fx.tab->permissionError);
        QCOMPARE(fx.tab->errorMessage, std::optional<QString>(Loc::tr(TextKeys::roomGooglePermissionDetail)));
        QCOMPARE(fx.tab->failure->code, QStringLiteral("google-permission"));
        // The panel says what the account lacks, not the detail text.
        QCOMPARE(fx.view->errorPanel()->messageView()->text(), Loc::tr(TextKeys::roomPermissionBody));
        QTRY_COMPARE(fx.reportsOf(QStringLiteral("google-permission")), 1);
    }

    void aFreshAddressFromARetryIsLoaded()
    {
        Fixture fx;
        const QString other = QStringLiteral("https://notebook.provider.test/notebook/n9");
        // The retry's fetch brings another address. The tab must go there, so loads grows to two
        // while reloads stays at zero, and the retry still counts as one.
        fx.addresses = {kAddress, other};
        fx.open();
        fx.page()->currentUrl = QUrl(kAddress);
        fx.probeAnswers = {"denied"};
        QTRY_COMPARE(fx.page()->loads.size(), 2);
        QCOMPARE(fx.page()->loads.last(), QUrl(other));
        QCOMPARE(fx.tab->notebookUrl, std::optional<QString>(other));
        QCOMPARE(fx.page()->reloads, 0);
        QCOMPARE(fx.view->accessRetries(), 1);
    }

    void httpStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("onNotebook");
        QTest::addColumn<QString>("display");
        QTest::newRow("403 retries") << 403 << true << "page";
        QTest::newRow("500 fails") << 500 << true << "loadFailure";
        QTest::newRow("404 fails") << 404 << true << "loadFailure";
        QTest::newRow("500 of another page") << 500 << false << "page";
    }
    void httpStatuses()
    {
        QFETCH(int, status);
        QFETCH(bool, onNotebook);
        QFETCH(QString, display);
        Fixture fx;
        fx.open();
        const QUrl url = onNotebook ? QUrl(kAddress) : QUrl(QStringLiteral("https://accounts.provider.test/x"));
        // Emitted twice because an engine can announce one failed document more than once. The
        // repeat must not add a second report, which the count of exactly 1 below checks.
        emit fx.page()->httpError(url, status);
        emit fx.page()->httpError(url, status);
        const bool fails = display == QLatin1String("loadFailure");
        QCOMPARE(fx.view->display(), fails ? SingleAgentTabWebView::Display::loadFailure
                                           : SingleAgentTabWebView::Display::page);
        const QString code = QStringLiteral("http-") + QString::number(status);
        if (fails) {
            QCOMPARE(fx.view->errorPanel()->messageView()->text(),
                     Loc::tr(TextKeys::roomHttpFailure, {QString::number(status)}));
            QCOMPARE(fx.tab->failure->code, code);
            QCOMPARE(fx.tab->failure->stage, QStringLiteral("web-document"));
            QCOMPARE(fx.tab->failure->pageScheme, std::optional<QString>(QStringLiteral("https")));
            QTRY_COMPARE(fx.reportsOf(code), 1);
        }
        // Longer than the 5 ms retry delay, so a retry has had time to run and a wrongly sent
        // report time to arrive before zero is checked.
        QTest::qWait(20);
        if (!fails)
            QCOMPARE(fx.reportsOf(code), 0);
        if (status == 403) {
            // At least one, because the second 403 may either join the retry already waiting or
            // count as another. What matters is that the tab still counts as loading and shows no
            // error.
            QVERIFY(fx.view->accessRetries() >= 1);
            QVERIFY(fx.tab->isLoading);
            QVERIFY(!fx.tab->errorMessage);
        }
    }

    // ---- load errors ------------------------------------------------------

    void loadErrors_data()
    {
        QTest::addColumn<int>("engineCode");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("viaPolicy");
        QTest::addColumn<QString>("failureCode"); // empty: ignored
        QTest::newRow("dns failure") << -105 << false << "net::ERR_NAME_NOT_RESOLVED" << false << "load-name-not-resolved";
        // The three ignored rows each rest on a different sign: the cancelled flag here, then the
        // wording of the description alone, then an address the tab itself has just refused.
        QTest::newRow("aborted") << -3 << true << "" << false << "";
        QTest::newRow("described as interrupted") << -2 << false << "Load Interrupted" << false << "";
        QTest::newRow("cancelled by our policy") << -20 << false << "blocked" << true << "";
    }
    void loadErrors()
    {
        QFETCH(int, engineCode);
        QFETCH(bool, cancelled);
        QFETCH(QString, description);
        QFETCH(bool, viaPolicy);
        QFETCH(QString, failureCode);
        Fixture fx;
        fx.open();
        QUrl url(kAddress);
        if (viaPolicy) {
            url = QUrl(QStringLiteral("https://www.example.org/elsewhere"));
            // The refusal must come first. The engine then reports the blocked load as failed, and
            // the view can recognise it only by having refused this same address before.
            QVERIFY(!fx.page()->navigate(url));
        }
        emit fx.page()->loadFailed(PageLoadError{url, engineCode, QStringLiteral("connection"), description, cancelled});
        if (failureCode.isEmpty()) {
            QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::page);
            QVERIFY(!fx.tab->failure);
            return;
        }
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::loadFailure);
        QCOMPARE(fx.tab->failure->code, failureCode);
        QCOMPARE(fx.view->errorPanel()->messageView()->text(), Loc::tr(TextKeys::roomLoadFailBody));
        QTRY_COMPARE(fx.reportsOf(failureCode), 1);
    }

    void aFailedSideLoadLeavesAReadyPage()
    {
        Fixture fx;
        QVERIFY(fx.openReady());
        // The same error number fails the tab when it concerns the page being loaded. Here it
        // concerns another address while a ready page is showing, so it must leave that page
        // alone.
        emit fx.page()->loadFailed(PageLoadError{QUrl(QStringLiteral("https://notebook.provider.test/other")), -105,
                                                 QStringLiteral("dns"), QString(), false});
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::page);
        QVERIFY(fx.tab->sessionReady);
    }

    // ---- recovery ---------------------------------------------------------

    void aLostWebProcessReloadsAndPollsAgain()
    {
        Fixture fx;
        QVERIFY(fx.openReady());
        fx.tab->chatLimited = true;
        // Each expected message must be declared before it is logged, and the test fails if one
        // does not appear. The space before the closing bracket is part of the logged text, since
        // the match is exact.
        QTest::ignoreMessage(QtDebugMsg, "[Zarqelin] WebView render process gone (didCrash: true )");
        QTest::ignoreMessage(QtDebugMsg, "[Zarqelin] WebKit content process terminated");
        emit fx.page()->renderProcessGone(true, 9);
        QCOMPARE(fx.page()->reloads, 1);
        QVERIFY(!fx.tab->sessionReady);
        // The limit notice belonged to the page that was lost. The reloaded page has to announce
        // the limit again if it still applies.
        QVERIFY(!fx.tab->chatLimited);
        QVERIFY(fx.view->readinessPolling());
        QVERIFY(fx.view->cover()->isVisible());
        // Counted once as the content process ending, as a macOS web view reports it.
        QTRY_COMPARE(fx.reportsOf(QStringLiteral("webkit-process-terminated")), 1);
        // Counts every request, so a second report of the same loss under another code would fail
        // here even though the check above passes.
        QCOMPARE(fx.reports.requests().size(), 1);
        QVERIFY(fx.reports.requests().first().body.contains("stage=room-load"));
    }

    void aSecondLostWebProcessRecoversWithoutASecondReport()
    {
        Fixture fx;
        QVERIFY(fx.openReady());
        emit fx.page()->renderProcessGone(false, 0);
        // Waits for the first report before causing the next loss, so the count of 1 at the end
        // speaks for the second loss alone.
        QTRY_COMPARE(fx.reportsOf(QStringLiteral("webkit-process-terminated")), 1);
        emit fx.page()->renderProcessGone(true, 11);
        QCOMPARE(fx.page()->reloads, 2);
        QVERIFY(fx.view->readinessPolling());
        QTest::qWait(50);
        QCOMPARE(fx.reportsOf(QStringLiteral("webkit-process-terminated")), 1);
    }

    // A page whose process dies at every load: the reloads stop at the third
    // loss within the window, whatever the load clock says.
    void lostWebProcessesWithinTheWindowEndOnTheLoadFailure_data()
    {
        QTest::addColumn<QList<int>>("gapsMs"); // before each loss after the first
        QTest::addColumn<bool>("onGoogleSignIn");
        QTest::addColumn<int>("reloads");
        QTest::addColumn<bool>("fails");
        QTest::newRow("three at once") << QList<int>{0, 0} << false << 2 << true;
        // With a 60000 ms window the losses fall at 0, 30000 and 59999 ms. All three lie inside
        // it, so the third ends on the failure after two reloads.
        QTest::newRow("three within the window") << QList<int>{30000, 29999} << false << 2 << true;
        // The third loss falls at 60000 ms, when the first is exactly one window old and no longer
        // counts. Two remain, so the page is reloaded a third time.
        QTest::newRow("the first has left the window") << QList<int>{30000, 30000} << false << 3 << false;
        // The fourth loss at 60001 ms finds those at 30000 and 60000 ms still in the window and
        // becomes the third, so it fails with no further reload.
        QTest::newRow("then one more") << QList<int>{30000, 30000, 1} << false << 3 << true;
        // At 40 s apart, each loss finds at most one earlier loss within 60 s. The count never
        // gets past two, and all five losses are answered with a reload.
        QTest::newRow("spread out") << QList<int>{40000, 40000, 40000, 40000} << false << 5 << false;
        QTest::newRow("on Google's sign-in pages") << QList<int>{0, 0} << true << 2 << true;
    }
    void lostWebProcessesWithinTheWindowEndOnTheLoadFailure()
    {
        QFETCH(QList<int>, gapsMs);
        QFETCH(bool, onGoogleSignIn);
        QFETCH(int, reloads);
        QFETCH(bool, fails);
        Fixture fx;
        // Starts from the default timings, so the fixture's other short values no longer hold
        // here. The replacement must happen before openReady() creates the view.
        auto t = SingleAgentTabWebView::Timings();
        t.readinessPollMs = 5;
        t.coverFadeMs = 0;
        t.processLossWindowMs = 60000;
        SingleAgentTabWebView::setTimingsForTests(t);
        QVERIFY(fx.openReady());
        if (onGoogleSignIn) {
            const QUrl google(QStringLiteral("https://accounts.provider.test/signin/identifier"));
            fx.page()->currentUrl = google;
            // A finished load on the accounts page puts the tab into sign-in at once. The loss
            // limit must hold there too, although the tab is no longer waiting for the notebook.
            emit fx.page()->loadFinished(google, true);
            QVERIFY(fx.tab->googleAuthPage);
        }
        QSignalSpy failed(fx.view.get(), &SingleAgentTabWebView::failed);
        emit fx.page()->renderProcessGone(true, 9);
        for (const int gap : gapsMs) {
            fx.env.clock->advance(gap);
            emit fx.page()->renderProcessGone(true, 9);
        }
        QCOMPARE(fx.page()->reloads, reloads);
        QTRY_COMPARE(fx.reportsOf(QStringLiteral("webkit-process-terminated")), 1);
        if (!fails) {
            QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::page);
            QVERIFY(fx.view->readinessPolling());
            QVERIFY(failed.isEmpty());
            return;
        }
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::loadFailure);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!fx.view->readinessPolling());
        QVERIFY(!fx.tab->isLoading);
        QCOMPARE(fx.tab->failure->stage, QStringLiteral("web-document"));
        QCOMPARE(fx.tab->failure->code, QStringLiteral("webkit-process-terminated"));
        QCOMPARE(fx.tab->failure->pageScheme, std::optional<QString>(QStringLiteral("https")));
        QCOMPARE(fx.view->errorPanel()->messageView()->text(), Loc::tr(TextKeys::roomLoadFailBody));
        QCOMPARE(fx.view->errorPanel()->actionButton()->text(), Loc::tr(TextKeys::tryAgain));
        // No reload behind the panel, and one report for the whole run.
        fx.env.clock->advance(180000);
        QTest::qWait(100);
        QCOMPARE(fx.page()->reloads, reloads);
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::loadFailure);
        QCOMPARE(fx.reports.requests().size(), 1);

        // The report button sends this failure.
        fx.view->errorPanel()->secondaryButton()->click();
        QTRY_COMPARE(fx.submitted, QStringList{"webkit-process-terminated web-document"});
    }

    // The process dies while the page is being made ready: the loss wins.
    void aProcessLostWhileThePageTurnsReadyWins_data()
    {
        QTest::addColumn<int>("earlierLosses");
        QTest::addColumn<bool>("duringProbe"); // else while the page is activated
        QTest::addColumn<bool>("fails");
        QTest::newRow("first loss: reloads") << 0 << false << false;
        QTest::newRow("third loss: the load failure") << 2 << false << true;
        QTest::newRow("third loss during the last probe") << 2 << true << true;
    }
    void aProcessLostWhileThePageTurnsReadyWins()
    {
        QFETCH(int, earlierLosses);
        QFETCH(bool, duringProbe);
        QFETCH(bool, fails);
        Fixture fx;
        fx.open();
        fx.page()->currentUrl = QUrl(kAddress);
        // The clock stands still, so these losses share one window with the one the hook causes.
        // After two of them, that one is the third.
        for (int i = 0; i < earlierLosses; ++i)
            emit fx.page()->renderProcessGone(true, 9);
        bool lost = false;
        fx.onScript = [&](const QString &script) {
            // The second probe is answered "ready" by a page already gone.
            const bool now = duringProbe ? script == PageScripts::probeScript() && fx.probes == 1
                                         : script == PageScripts::activateControllerScript();
            // Fires once only. A reloaded page could run the same script again, and a further loss
            // would change the reload count under test.
            if (now && !lost) {
                lost = true;
                emit fx.page()->renderProcessGone(true, 9);
            }
        };
        // Two answers because the page is young. The loss therefore comes either while the second
        // is being given or during the activation that follows it, and in both cases the pending
        // completion must be dropped.
        fx.probeAnswers = {"ready", "ready"};
        QTRY_VERIFY(lost);
        QTest::qWait(100);
        QVERIFY(!fx.tab->sessionReady);
        // Each loss is answered with a reload except the one that ends on the failure. With two
        // earlier losses that makes 2, and with none it makes 1.
        QCOMPARE(fx.page()->reloads, fails ? earlierLosses : earlierLosses + 1);
        QCOMPARE(fx.view->display(), fails ? SingleAgentTabWebView::Display::loadFailure
                                           : SingleAgentTabWebView::Display::page);
        QCOMPARE(fx.tab->isLoading, !fails);
        QCOMPARE(fx.view->readinessPolling(), !fails);
    }

    void aRetryAfterTheLostProcessesCountsAfresh()
    {
        Fixture fx;
        QVERIFY(fx.openReady());
        for (int i = 0; i < SingleAgentTabWebView::kProcessLossLimit; ++i)
            emit fx.page()->renderProcessGone(true, 9);
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::loadFailure);
        // The counters on the fake page run on through the retry, so the later checks work with
        // differences from these values.
        const int reloads = fx.page()->reloads;
        const int loads = int(fx.page()->loads.size());

        fx.view->errorPanel()->actionButton()->click();
        QTRY_COMPARE(fx.view->display(), SingleAgentTabWebView::Display::page);
        // One more entry in the same list shows that the retry loads in the page it already has
        // and does not make a new one.
        QTRY_COMPARE(fx.page()->loads.size(), loads + 1);
        QVERIFY(!fx.tab->failure);
        // Two more losses within the same minute reload again; the third ends it.
        emit fx.page()->renderProcessGone(true, 9);
        // No time has passed since the first three losses. These two are answered with reloads
        // only because the retry cleared the earlier ones; otherwise the first would already hit
        // the limit.
        emit fx.page()->renderProcessGone(true, 9);
        QCOMPARE(fx.page()->reloads, reloads + 2);
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::page);
        emit fx.page()->renderProcessGone(true, 9);
        QCOMPARE(fx.page()->reloads, reloads + 2);
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::loadFailure);
        QTRY_COMPARE(fx.reportsOf(QStringLiteral("webkit-process-terminated")), 1);
        // Leaves time for a late report. The retry starts the loss count afresh but does not allow
        // a second report of the same kind.
        QTest::qWait(100);
        QCOMPARE(fx.reports.requests().size(), 1);
    }

    void aMissingComposerGetsTheMainScriptAgain()
    {
        Fixture fx;
        auto t = SingleAgentTabWebView::Timings();
        // Keeps the readiness poll out of this test, so that the main script can be seen to come
        // from the input recovery timer, which is now short.
        t.readinessPollMs = 100000;
        t.inputRecoveryMs = 5;
        t.coverFadeMs = 0;
        SingleAgentTabWebView::setTimingsForTests(t);
        fx.open();
        fx.page()->currentUrl = QUrl(kAddress);
        bool inputReady = false;
        fx.onScript = [&](const QString &) {};
        // Replaces the evaluator from open(), so neither the probe count nor the probe queue works
        // in this test.
        fx.page()->evaluator = [&](const QString &script) -> QVariant {
            if (script == PageScripts::inputReadyScript())
                return inputReady;
            return true;
        };
        QTRY_VERIFY(fx.evaluatedCount(PageScripts::mainPageScript()) >= 1);
        inputReady = true;
        const int before = fx.evaluatedCount(PageScripts::mainPageScript());
        // Waits until more input checks have run. Without that, an unchanged script count could
        // simply mean that the timer had not fired again.
        QTRY_VERIFY(fx.evaluatedCount(PageScripts::inputReadyScript()) > before + 2);
        QCOMPARE(fx.evaluatedCount(PageScripts::mainPageScript()), before);
    }

    void switchingTabsPausesAndAStalledReadyPageIsReloadedOnReturn()
    {
        Fixture fx;
        QVERIFY(fx.openReady());

        fx.view->setActive(false);
        QCOMPARE(fx.page()->evaluated.last(), PageScripts::pauseScript());

        // The page's script engine no longer answers 2 to "1+1".
        fx.page()->evaluator = [](const QString &script) -> QVariant {
            // The type counts as well as the value. The text "2" is not the number 2, so the page
            // is taken as stalled even though it looks right when printed.
            return script == PageScripts::surfaceCheckScript() ? QVariant(QStringLiteral("2")) : QVariant(true);
        };
        fx.view->setActive(true);
        QVERIFY(fx.page()->evaluated.contains(PageScripts::activateScript()));
        QTRY_COMPARE(fx.page()->reloads, 1);
        QVERIFY(!fx.view->readinessPolling()); // a ready tab is not polled again

        // Now the page gives a true number. Leaving and returning once more must cost nothing, so
        // the reload count stays at the 1 from before.
        fx.page()->evaluator = [](const QString &script) -> QVariant {
            return script == PageScripts::surfaceCheckScript() ? QVariant(2) : QVariant(true);
        };
        fx.view->setActive(false);
        fx.view->setActive(true);
        // The check's answer comes back through the event loop, so a wrong reload needs this time
        // to appear.
        QTest::qWait(20);
        QCOMPARE(fx.page()->reloads, 1);
    }

    void aThemeChangeRestylesThePageWithoutReloadingIt()
    {
        Fixture fx;
        // Fixes the starting theme before the view exists, so that the later switch is certain to
        // be a change.
        AppTheme::applyTo(&fx.host, false);
        fx.open();
        QCOMPARE(fx.page()->settingsApplied.last().darkRendering, false);
        AppTheme::applyTo(&fx.host, true);
        QTRY_COMPARE(fx.page()->settingsApplied.size(), 2);
        QCOMPARE(fx.page()->settingsApplied.last().darkRendering, true);
        // The script is replaced and not added to. Two of them would style the next load for both
        // themes at once.
        QCOMPARE(fx.page()->userScripts.size(), 1);
        QCOMPARE(fx.page()->userScripts.first().source, PageScripts::buildCloakScript(true).source);
        // The stored script serves only future loads. The document now on screen is restyled by
        // running this one in it, which is why no reload is needed.
        QTRY_VERIFY(fx.page()->evaluated.contains(PageScripts::applyThemeScript(true)));
        QCOMPARE(fx.page()->loads.size(), 1);
        QCOMPARE(fx.page()->reloads, 0);
    }

    // ---- Google pages in the tab -------------------------------------------

    void aShortPassThroughGoogleSignInKeepsTheCoverAndALongStayShowsThePages()
    {
        Fixture fx;
        fx.open();
        const QUrl google(QStringLiteral("https://accounts.provider.test/signin/identifier"));
        emit fx.page()->loadStarted(google);
        QVERIFY(fx.view->signInScheduled());
        // Back on the notebook before the 20 ms delay is over, so the switch is cancelled. Waiting
        // 40 ms below gives a timer that was not cancelled the time to fire.
        emit fx.page()->loadStarted(QUrl(kAddress));
        QVERIFY(!fx.view->signInScheduled());
        QTest::qWait(40);
        QVERIFY(!fx.tab->googleAuthPage);

        // Set before the load start so that the page is really on the sign-in address when the
        // delay ends.
        fx.page()->currentUrl = google;
        emit fx.page()->loadStarted(google);
        QTRY_VERIFY(fx.tab->googleAuthPage);
        QCOMPARE(fx.view->display(), SingleAgentTabWebView::Display::page);
        // The cover has to go, because the user must now see and use the sign-in pages.
        QVERIFY(!fx.view->cover()->isVisible());
        fx.page()->currentUrl = QUrl(kAddress);
        // The address change alone must bring the tab back and start polling again, without
        // waiting for a finished load.
        emit fx.page()->urlChanged(QUrl(kAddress));
        QVERIFY(!fx.tab->googleAuthPage);
        QVERIFY(fx.view->readinessPolling());
    }

    void onlyTheNamedAccountsHostsTakeTheTabIntoSignIn_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<bool>("signIn");
        QTest::newRow("accounts host") << QUrl(QStringLiteral("https://accounts.provider.test/signin/identifier")) << true;
        QTest::newRow("regional accounts host")
            << QUrl(QStringLiteral("https://accounts.provider.com.test/signin/identifier")) << true;
        // The name is followed by a different domain, so comparing only the start of the host
        // would accept it. The next row has letters added to the name itself.
        QTest::newRow("look-alike accounts host")
            << QUrl(QStringLiteral("https://accounts.provider.qx.top/signin/identifier")) << false;
        QTest::newRow("accounts name glued to another")
            << QUrl(QStringLiteral("https://accounts.providerx.test/signin/identifier")) << false;
    }
    void onlyTheNamedAccountsHostsTakeTheTabIntoSignIn()
    {
        QFETCH(QUrl, page);
        QFETCH(bool, signIn);
        Fixture fx;
        QVERIFY(fx.openReady());
        fx.page()->currentUrl = page;
        emit fx.page()->loadStarted(page);
        // A load start only schedules the switch, whereas the finished load below makes it at
        // once. Hosts that are not accounts hosts must do neither, and the ready state survives
        // for them.
        QCOMPARE(fx.view->signInScheduled(), signIn);
        emit fx.page()->loadFinished(page, true);
        QCOMPARE(fx.tab->googleAuthPage, signIn);
        QCOMPARE(fx.tab->sessionReady, !signIn);
    }

    // ---- the log ----------------------------------------------------------

    void pageErrorsAreLoggedWithoutAnyoneElsesAddress_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("address in a query")
            << "Refused to frame https://notebook.provider.test/n?authuser=budi.santoso%40mail.test" << "Refused to frame"
            << "budi.santoso";
        // This address is encoded twice: %2540 becomes %40 and only then the at sign. Its first
        // letters also follow the escape %3D directly, so a search for a plain address in the raw
        // text would miss it or cut it in the wrong place.
        QTest::newRow("address in a continue address")
            << "Blocked https://accounts.provider.test/ServiceLogin?continue=https%3A%2F%2Fnotebook.provider.test"
               "%2Fn%3Fauthuser%3Dana.putri%2540mail.test"
            << "Blocked" << "ana.putri";
        QTest::newRow("address in page text")
            << "Uncaught TypeError: no owner for siti.rahma@example.org" << "Uncaught TypeError: no owner for"
            << "siti.rahma";
    }
    void pageErrorsAreLoggedWithoutAnyoneElsesAddress()
    {
        QFETCH(QString, message);
        QFETCH(QString, kept);
        QFETCH(QString, hidden);
        Fixture fx;
        fx.open();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("run.log"));
        {
            // The block ends the capture before the file is opened for reading below.
            LogCapture capture(path);
            QVERIFY(capture.isOpen());
            emit fx.page()->consoleMessage(2, message, 12, QStringLiteral("https://notebook.provider.test/app.js"));
            // The same message at the lower level 1. Warnings are not logged at all, which the
            // last check of the test confirms by its opening words.
            emit fx.page()->consoleMessage(1, QStringLiteral("a warning about ") + message, 3, QString());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        QVERIFY2(log.contains(QStringLiteral("[Zarqelin WebView JS Error] ") + kept), qPrintable(log));
        QVERIFY2(!log.contains(hidden), qPrintable(log));
        QVERIFY2(!log.contains(QLatin1String("a warning about")), qPrintable(log));
    }

    void theStartPageWithoutAGoogleSessionGoesToTheGoogleSignIn()
    {
        Fixture fx;
        // A definite no, unlike the unset default, which leaves the question open. Only then is
        // the start page taken as a sign that the user must sign in.
        fx.liveCookie = false;
        fx.open();
        const QUrl start(QStringLiteral("https://notebook.provider.test/"));
        fx.page()->currentUrl = start;
        emit fx.page()->loadFinished(start, true);
        // The first load is the notebook itself and the second the sign-in page the view chose.
        QTRY_COMPARE(fx.page()->loads.size(), 2);
        const QUrl signIn = fx.page()->loads.last();
        QCOMPARE(signIn.host(), QStringLiteral("accounts.provider.test"));
        // Compared after full decoding, so the notebook address must survive being put inside
        // another address and lead back to exactly this notebook.
        QCOMPARE(QUrlQuery(signIn).queryItemValue(QStringLiteral("continue"), QUrl::FullyDecoded), kAddress);
    }

    // ---- panels -----------------------------------------------------------

    void theDailyLimitNoticeShowsTheResetTimeAsPlainText()
    {
        Fixture fx;
        QVERIFY(fx.openReady());
        // The reset time is text from the web page. The tags must reach the notice as plain
        // characters and not be read as formatting.
        QJsonObject state{{"limited", true}, {"resetTime", "<i>10:00</i>"}};
        awaitTask(fx.page()->callHandlerFromPage(QStringLiteral("zqChatLimitState"), QJsonArray{state}));
        QVERIFY(fx.tab->chatLimited);
        QVERIFY(fx.view->limitNotice()->isVisible());
        const auto texts = fx.view->limitNotice()->findChildren<ZQText *>();
        QVERIFY(std::any_of(texts.begin(), texts.end(), [](ZQText *t) { return t->text().contains("<i>10:00</i>"); }));
    }

    void aLinkTheTabSendsElsewhereLeavesTheNoticeInPlace()
    {
        Fixture fx;
        QVERIFY(fx.openReady());
        QJsonObject state{{"limited", true}, {"resetTime", "10:00"}};
        awaitTask(fx.page()->callHandlerFromPage(QStringLiteral("zqChatLimitState"), QJsonArray{state}));
        // "Learn more" in the provider's banner: a help page the tab does not show.
        const QUrl help(QStringLiteral("https://support.provider.test/answer/1"));
        // The tab refuses the link, yet the engine still signals a start, a cancelled failure and
        // an unsuccessful finish for it. None of the three may be taken for a new load of the
        // notebook, which would clear the notice and the ready state.
        QVERIFY(!fx.page()->navigate(help, true, true));
        emit fx.page()->loadStarted(help);
        emit fx.page()->loadFailed(PageLoadError{help, -3, QStringLiteral("internal"), QString(), true});
        emit fx.page()->loadFinished(help, false);
        QVERIFY(fx.tab->chatLimited);
        QCOMPARE(fx.tab->limitResetTime, std::optional<QString>(QStringLiteral("10:00")));
        QVERIFY(fx.view->limitNotice()->isVisible());
        QVERIFY(fx.tab->sessionReady);
    }

    void aCopiedAnswerIsAnnouncedAndCanBeSavedOnlyWithAKnownUser()
    {
        Fixture fx;
        // Owned by its parent, the host widget. It has to be there before an answer is copied so
        // that the announcement has somewhere to appear.
        auto *messages = new SnackBarHost(&fx.host);
        fx.open();
        fx.page()->currentUrl = QUrl(kAddress);
        const QString answer = QStringLiteral("Air mutlak adalah air yang suci lagi menyucikan.");

        QCOMPARE(awaitTask(fx.page()->callHandlerFromPage(QStringLiteral("zqCopiedAnswer"), QJsonArray{answer})),
                 QJsonValue(true));
        QVERIFY(messages->current());
        QCOMPARE(messages->current()->text(), AppCopy::answerCopied());
        // Without a known user there is nobody to save the answer for, so the message offers no
        // button.
        QVERIFY(!messages->current()->hasAction());

        awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("fatimah@example.com")));
        // A different text from the first, so that the saved bookmark shows which of the two
        // copies the button belonged to.
        const QString second = answer + QStringLiteral(" Ia boleh dipakai bersuci.");
        QCOMPARE(awaitTask(fx.page()->callHandlerFromPage(QStringLiteral("zqCopiedAnswer"), QJsonArray{second})),
                 QJsonValue(true));
        QVERIFY(messages->current()->hasAction());
        messages->current()->triggerAction();
        // Saving finishes after the click, so the list is fetched anew on each attempt until the
        // bookmark is there.
        QTRY_COMPARE(awaitTask(BookmarkService::instance().getBookmarks()).size(), 1);
        const BookmarkModel saved = awaitTask(BookmarkService::instance().getBookmarks()).first();
        QCOMPARE(saved.agentId(), fx.tab->agent.agentId);
        QCOMPARE(saved.fields().fullAnswer, second);
    }

    void failurePanelsHoldTheirLayoutInEveryLanguage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("load failure") << int(SingleAgentTabWebView::Display::loadFailure);
        QTest::newRow("same account") << int(SingleAgentTabWebView::Display::sameAccount);
        QTest::newRow("permission") << int(SingleAgentTabWebView::Display::permission);
    }
    void failurePanelsHoldTheirLayoutInEveryLanguage()
    {
        QFETCH(int, kind);
        // Its view is never opened. The fixture is needed for the overrides it installs, which the
        // views built below use as well.
        Fixture fx;
        const auto build = [kind](QWidget *host) -> QWidget * {
            // A new tab for each call, since the layout check builds the widget again for each
            // language and no state may carry over.
            auto tab = AgentSessionTab::create(AgentModel::defaultAgents().first());
            tab->notebookUrl = kAddress;
            // The tab is put by hand into the state left by a finished, failed attempt. The two
            // flags below then select the same-account or the permission panel, and with neither
            // set the error text leads to the load failure.
            tab->isFetchingUrl = false;
            tab->isLoading = false;
            const auto display = SingleAgentTabWebView::Display(kind);
            tab->googleAuthPage = display == SingleAgentTabWebView::Display::sameAccount;
            tab->permissionError = display == SingleAgentTabWebView::Display::permission;
            tab->errorMessage = Loc::tr(TextKeys::roomLoadFailBody);
            // The host becomes the Qt parent and deletes the view, so the caller must not.
            return new SingleAgentTabWebView(tab, true, host);
        };
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(build));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(AgentTabViewTest)
#include "agent_tab_view_test.moc"
