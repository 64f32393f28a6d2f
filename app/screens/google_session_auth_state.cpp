/*
 * Runs Google's sign-in page and the proof of the account behind it, mostly as coroutines around
 * one page controller. Page events and a watchdog timer lead to checkAccountVerification(), which
 * looks at the address, the email in the page and the stored session, then connects, asks the
 * host, loads the sign-in again or opens the recovery panel. The checks remember m_generation when
 * they begin; cancel, retry, recovery and entering the application raise it, so older work stops
 * after its next wait. Flags for prompts, connecting and closing keep procedures from overlapping.
 * start() begins the work, and leave() or dispose() ends it.
 */
#include "screens/google_session_auth_state.h"

#include "base/async.h"
#include "core/build_config.h"
#include "platform/clock.h"
#include "platform/native_services.h"
#include "platform/page_controller.h"
#include "services/auth_failure_reporter.h"
#include "services/auth_service.h"
#include "services/desktop_web_view_runtime.h"
#include "services/google_connection_navigation.h"
#include "services/notebook_navigation.h"
#include "services/persistent_google_session.h"
#include "services/telemetry_service.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWidget>

namespace {

// Shared by all instances. The watchdog interval is read in the constructor and the other values
// at each use, so a test has to set them before it creates a state.
GoogleSessionAuthTimings g_timings;

QString lowerHost(const QString &host) { return host.trimmed().toLower(); }

// The accounts host without its top-level part ("accounts.google").
QString accountsHostStem()
{
    // Without the last part the text also matches the same host under another ending: the stem
    // accounts.google is found in accounts.google.de. A host without a dot is returned whole.
    const QString accounts = lowerHost(BuildConfig::instance().accountsHost);
    const int lastDot = accounts.lastIndexOf(QLatin1Char('.'));
    return lastDot > 0 ? accounts.left(lastDot) : accounts;
}

QString readScript(const char *path)
{
    QFile f(QString::fromLatin1(path));
    // A missing resource is logged and gives an empty script, so the callers need no error path of
    // their own.
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[GoogleSessionAuth] Page script missing:" << path;
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

// The current address of a live page, or absent.
std::optional<QUrl> currentAddress(const QPointer<PageController> &controller)
{
    // A deleted page, an empty address and an invalid one all come out as absent, which leaves the
    // callers a single case to test.
    if (!controller)
        return std::nullopt;
    const QUrl url = controller->url();
    if (url.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

// A page that is still part of someone signing in, by its address text.
bool stillSigningIn(const QUrl &address)
{
    // The whole address is searched, query included, so a page that carries the accounts host in a
    // parameter counts as signing in too.
    const QString text = address.toString();
    const QString stem = accountsHostStem();
    // Every text contains the empty string, so without the first test an unset host would make
    // each page look like a sign-in.
    if (!stem.isEmpty() && text.contains(stem))
        return true;
    for (const char *part : {"InteractiveLogin", "ServiceLogin", "signin/v2", "identifier", "challenge"})
        if (text.contains(QLatin1String(part)))
            return true;
    return false;
}

QUrl accountManagementRoot()
{
    QUrl root;
    root.setScheme(QStringLiteral("https"));
    root.setHost(lowerHost(BuildConfig::instance().accountManagementHost));
    root.setPath(QStringLiteral("/"));
    return root;
}

// Runs a script in the page without waiting and ignores its failure.
QCoro::Task<void> runQuietly(QPointer<PageController> controller, QString script, int limitMs)
{
    if (!controller)
        co_return;
    // The caller drops this task without awaiting it, so an exception has to end here.
    try {
        co_await controller->evaluate(std::move(script), limitMs);
    } catch (...) {
    }
}

QString masked(const QString &email) { return TelemetryService::maskEmail(email); }

// The values measure the window for lost web processes. Only differences between them matter, so
// elapsed time and time since the epoch both serve.
qint64 nowMs()
{
    const auto clock = NativeServices::instance().clock;
    return clock ? clock->elapsedMs() : QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// Prepares the timer only; no page is made and nothing is checked before start().
GoogleSessionAuthState::GoogleSessionAuthState(GoogleConnectionPurpose purpose, GoogleSessionAuthHost *host,
                                               QObject *parent)
    : QObject(parent), m_purpose(purpose), m_host(host)
{
    m_watchdog.setInterval(g_timings.watchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, [this] { watchdogTick(); });
}

GoogleSessionAuthState::~GoogleSessionAuthState() { dispose(); }

GoogleSessionAuthTimings GoogleSessionAuthState::timings() { return g_timings; }

void GoogleSessionAuthState::setTimingsForTests(const GoogleSessionAuthTimings &timings) { g_timings = timings; }

void GoogleSessionAuthState::start()
{
    AuthService auth;
    // Remembers who was signed in to the application when the screen opened.
    // hasOriginalAppSession() compares with this uid later; it stays absent without a session or a
    // cached user.
    if (auth.hasAuthenticatedSession()) {
        const std::optional<UserModel> user = auth.cachedCurrentUser();
        if (user)
            m_startAppUid = user->uid();
    }
    createWhenReady();
    // The timer may tick before the page exists; such a tick returns at once.
    m_watchdog.start();
}

QCoro::Task<void> GoogleSessionAuthState::createWhenReady()
{
    QPointer<GoogleSessionAuthState> self(this);
    // At once when the runtime is ready (the login screen readies it); else
    // the cover shows while the engine loads off the interface thread.
    co_await DesktopWebViewRuntime::warmUp();
    // Much can change during the warm-up: the screen may have gone, closed or moved to recovery.
    // The test of m_controller matters because createController() would overwrite an existing
    // pointer without dropping its page.
    if (!self || !m_shown || m_closing || m_recoveryVisible || m_connected || m_controller)
        co_return;
    createController();
}

void GoogleSessionAuthState::dispose()
{
    // Both the host's destructor and this object's own call this, and the second call finds
    // nothing to do. After leave() m_shown is already false while the controller still exists, so
    // both have to be tested.
    if (!m_shown && !m_controller)
        return;
    m_shown = false;
    m_watchdog.stop();
    dropController();
}

// ---- addresses and scripts

QString GoogleSessionAuthState::appEmail()
{
    // Tries the cached user, then the cloud account, then gives an empty string. The letter case
    // is kept, so callers lower it before comparing it with the email read from the page.
    AuthService auth;
    if (const std::optional<UserModel> user = auth.cachedCurrentUser())
        return user->email().trimmed();
    if (const std::optional<CloudUser> cloud = auth.currentUser())
        return cloud->email.trimmed();
    return QString();
}

// Built again for each load, so it follows the account that is current at that moment.
QUrl GoogleSessionAuthState::targetLoginUrl() { return QUrl(NotebookNavigation::directGoogleLoginUrl(appEmail())); }

QUrl GoogleSessionAuthState::accountChooserUrl()
{
    const QString root = NotebookNavigation::notebookRoot().toString();
    // The return address is percent-encoded so that its colon and slashes stay inside the one
    // parameter. Strict mode makes QUrl reject a malformed result instead of repairing it.
    return QUrl(QStringLiteral("https://") + lowerHost(BuildConfig::instance().accountsHost)
                    + QStringLiteral("/AccountChooser?continue=") + QString::fromLatin1(QUrl::toPercentEncoding(root)),
                QUrl::StrictMode);
}

// Pages on these hosts stay behind the cover: handleUrlNavigation() and watchdogTick() raise it
// here and lower it on interactive sign-in pages.
bool GoogleSessionAuthState::isCloakedHost(const QUrl &address)
{
    return NotebookNavigation::isNotebookHost(address)
           || address.host().toLower() == lowerHost(BuildConfig::instance().accountManagementHost);
}

bool GoogleSessionAuthState::isServiceLoginRedirectHop(const QUrl &address)
{
    // The whole path is compared, so /ServiceLogin matches with or without a final slash, while a
    // longer path below it does not.
    const QString path = address.path().toLower();
    return NotebookNavigation::isAccountsHost(address.host())
           && (path == QLatin1String("/servicelogin") || path == QLatin1String("/servicelogin/"));
}

QString GoogleSessionAuthState::coverScript()
{
    const BuildConfig &c = BuildConfig::instance();
    QJsonArray hosts;
    // Blank entries are left out, so the page script gets no empty host to compare with.
    for (const QString &host : {c.notebookHost, c.notebookAltHost, c.accountManagementHost})
        if (!host.trimmed().isEmpty())
            hosts << lowerHost(host);
    QString script = readScript(":/webscripts/google_auth_cover.js");
    // The placeholder is a comment followed by an empty array, which is valid script even when
    // left as it is. Compact JSON is a valid array literal too, so two hosts a and b are put in as
    // ["a","b"].
    script.replace(QStringLiteral("/*ZQ_CLOAKED_HOSTS*/[]"),
                   QString::fromUtf8(QJsonDocument(hosts).toJson(QJsonDocument::Compact)));
    return script;
}

QString GoogleSessionAuthState::emailScript() { return readScript(":/webscripts/google_auth_email.js"); }

// ---- currency

bool GoogleSessionAuthState::hasOriginalAppSession() const
{
    AuthService auth;
    const bool session = auth.hasAuthenticatedSession();
    const std::optional<UserModel> user = auth.cachedCurrentUser();
    // While signing in, no user at all is fine. A session present at the start must last, and a
    // cached user with another uid passes only with the web_ prefix. Without a starting uid, web_1
    // passes and abc does not. checkApplicationEntry() comes through here again after it has
    // established the web user.
    if (m_purpose == GoogleConnectionPurpose::appEntry) {
        if (m_startAppUid && !session)
            return false;
        // A cloud account appearing mid-way is somebody else's sign-in.
        if (user && user->uid() != m_startAppUid.value_or(QString()) && !user->uid().startsWith(QLatin1String("web_")))
            return false;
        return true;
    }
    // Joining an assistant is stricter: the same user must be signed in from start to end. Without
    // a user at the start no verification counts as current.
    return m_startAppUid && session && user && user->uid() == *m_startAppUid;
}

bool GoogleSessionAuthState::isCurrentVerification(int generation) const
{
    // Asked again after waits. The generation shows whether a cancel, retry or recovery came in
    // between, the flags whether the state may still act. m_connected is left out on purpose:
    // onSessionAuthenticated() needs this to hold after it has set that flag.
    return m_shown && generation == m_generation && hasOriginalAppSession() && !m_cancelPromptOpen && !m_closing
           && !m_recoveryVisible;
}

bool GoogleSessionAuthState::attemptAllowed(int generation, bool stopWhenConnected) const
{
    return isCurrentVerification(generation) && !(stopWhenConnected && m_connected);
}

// ---- web view

void GoogleSessionAuthState::createController()
{
    std::unique_ptr<PageController> page = DesktopWebViewRuntime::createPage();
    if (!page) {
        qWarning().noquote() << "[GoogleSessionAuth] No web-view runtime";
        // Leads to the panel whose retry calls createController() again.
        showVerificationRecovery();
        return;
    }
    // Ownership moves from the unique_ptr to the QObject parent here; dropController() ends it
    // earlier with deleteLater().
    PageController *c = page.release();
    c->setParent(this);

    PageSettings settings;
    settings.userAgent = QString::fromLatin1(kUserAgent);
    settings.scriptsCanOpenWindows = true;
    settings.mediaNeedsUserGesture = false;
    // Read once per page, so a theme change reaches the web view with the next page that is
    // created.
    settings.darkRendering = m_host && m_host->isDarkTheme();
    settings.zoomFactor = 1.0;
    c->applySettings(settings);

    UserScript cover;
    cover.name = QString::fromLatin1(kCoverScriptName);
    cover.source = coverScript();
    // Runs before the document's own content, so the script is in place before there is anything
    // to show.
    cover.injectionPoint = UserScript::InjectionPoint::documentCreation;
    cover.mainFrameOnly = true;
    c->addUserScript(cover);

    // The handlers below hold this guarded pointer and most compare it with m_controller, so a
    // late event from a dropped page is ignored and a deleted one reads as null.
    const QPointer<PageController> guard(c);
    // Where the Google password is typed, only the sign-in, consent, account
    // and notebook pages may show; what else the pages ask for is the system
    // browser's, when the user asked.
    c->setNavigationDecider([guard](const NavigationRequest &request) {
        const NotebookNavigation::Decision decision = NotebookNavigation::navigation(request.url, request.mainFrame);
        if (decision == NotebookNavigation::Decision::openExternally)
            NotebookNavigation::openForUser(guard, request.url, request.userInitiated);
        return decision == NotebookNavigation::Decision::allow;
    });
    connect(c, &PageController::loadStarted, this, [this, guard](const QUrl &url) { onLoadStarted(guard, url); });
    connect(c, &PageController::loadFinished, this, [this, guard](const QUrl &url, bool) { onLoadFinished(guard, url); });
    connect(c, &PageController::urlChanged, this, [this, guard](const QUrl &url) { onHistoryUpdated(guard, url); });
    connect(c, &PageController::loadProgress, this, [this, guard](int percent) {
        // Percent becomes a fraction, 45 turning into 0.45; the progress limits used further down
        // are on that scale.
        if (guard && guard == m_controller)
            setProgress(percent / 100.0);
    });
    connect(c, &PageController::loadFailed, this, [this](const PageLoadError &error) { onLoadError(error); });
    connect(c, &PageController::newWindowRequested, this, [guard](const QUrl &url, bool) {
        // Never a window of its own: the sign-in, consent, account and notebook pages load here.
        if (guard && NotebookNavigation::signInNewWindow(url) == NotebookNavigation::WindowAction::loadHere)
            guard->load(url);
    });
    connect(c, &PageController::renderProcessGone, this,
            [this, guard](bool crashed, int) { onRenderProcessGone(guard, crashed); });

    // Has to be set before mountWebView(), because the host compares the mounted view with the
    // view of controller().
    m_controller = c;
    if (m_host)
        m_host->mountWebView(c->view());
    // Comes last, so that settings, script, navigation rules and signals already apply to the
    // first page.
    c->load(targetLoginUrl());
}

void GoogleSessionAuthState::dropController()
{
    if (!m_controller)
        return;
    PageController *c = m_controller;
    // The member is cleared and the signals are cut first, so nothing the page still emits reaches
    // this object. Deletion is deferred because this can run inside one of the controller's own
    // signals, as when its web process is lost.
    m_controller = nullptr;
    disconnect(c, nullptr, this, nullptr);
    if (QWidget *view = c->view())
        view->hide();
    c->deleteLater();
}

void GoogleSessionAuthState::loadTarget(PageController *controller)
{
    if (controller)
        controller->load(targetLoginUrl());
}

void GoogleSessionAuthState::setCoverVisible(bool visible)
{
    // The watchdog repeats the same value at each tick on a covered page; without this test each
    // tick would emit changed.
    if (m_coverVisible == visible)
        return;
    m_coverVisible = visible;
    emit changed();
}

void GoogleSessionAuthState::setProgress(double progress)
{
    // qFuzzyCompare() compares relative to the size of the values and fails when one of them is 0,
    // so both are moved up by 1.
    if (qFuzzyCompare(m_progress + 1, progress + 1))
        return;
    m_progress = progress;
    emit changed();
}

// Ends the work but keeps the page, which dispose() drops later. It runs before the host changes
// the route, since that may destroy the screen and this object with it.
void GoogleSessionAuthState::leave()
{
    m_watchdog.stop();
    m_shown = false;
}

// ---- page events

void GoogleSessionAuthState::onLoadStarted(QPointer<PageController> controller, const QUrl &address)
{
    // Counts loads of the current page only; scheduleRevealIfStillSignIn() uses the count to
    // notice that the page has moved on.
    if (controller && controller == m_controller)
        ++m_loadSerial;
    // With false the handler can raise the cover but not lower it, since the new page has nothing
    // to show yet.
    handleUrlNavigation(controller, address, false);
}

void GoogleSessionAuthState::onLoadFinished(QPointer<PageController> controller, const QUrl &address)
{
    if (!m_shown || address.isEmpty())
        return;
    // Settles the cover first. The two calls after it are coroutines that are not awaited, so they
    // run side by side.
    handleUrlNavigation(controller, address, true);
    detectGoogleRejection(controller, address);
    checkAccountVerification(controller);
}

void GoogleSessionAuthState::onHistoryUpdated(QPointer<PageController> controller, const QUrl &address)
{
    if (!m_shown || address.isEmpty())
        return;
    // An address can change without a new load, and then no finished signal follows. The progress
    // reached so far decides whether the page counts as loaded.
    handleUrlNavigation(controller, address, m_progress >= kHistoryLoadedProgress);
    checkAccountVerification(controller);
}

void GoogleSessionAuthState::onLoadError(const PageLoadError &error)
{
    qWarning().noquote() << "[GoogleSessionAuth] WebView error: " + error.description;
    // A load that was only interrupted (by the next navigation, a redirect or
    // the user) is not a failure of the page.
    if (error.cancelled)
        return;
    // The code becomes part of the report key, so different errors are reported apart: code 7
    // gives load-7 and code 0 gives load-unknown.
    const QString type = error.code != 0 ? QString::number(error.code) : QStringLiteral("unknown");
    AuthFailureReporter::reportOnce(QStringLiteral("load-") + type, QString::fromLatin1(kStage));
}

void GoogleSessionAuthState::onRenderProcessGone(QPointer<PageController> controller, bool crashed)
{
    if (!controller || controller != m_controller)
        return;
    qInfo().noquote() << "[GoogleSessionAuth] Web process gone (crashed:" << crashed << ")";
    // A page whose process dies at every load would reload for ever.
    if (m_processLosses.note(nowMs(), g_timings.processLossWindowMs) < kProcessLossLimit) {
        controller->reload();
        return;
    }
    // Reached once the losses counted within the window meet the limit; below it the page is just
    // loaded again. A retry by the user clears the count.
    AuthFailureReporter::reportOnce(QString::fromLatin1(kProcessLostCode), QString::fromLatin1(kStage));
    showVerificationRecovery();
}

void GoogleSessionAuthState::handleUrlNavigation(QPointer<PageController> controller, QUrl address, bool loaded)
{
    if (!controller || controller != m_controller || !m_shown || address.isEmpty() || m_recoveryVisible || m_closing)
        return;
    if (isCloakedHost(address)) {
        setCoverVisible(true);
        // Not awaited: the cover is already up, and a slow or failing script must not hold back
        // the navigation.
        runQuietly(controller, coverScript(), g_timings.emailReadMs);
        // A finished notebook page that asks for authentication means there is no usable session
        // yet, so the sign-in is loaded again.
        if (loaded && NotebookNavigation::isNotebookHost(address) && NotebookNavigation::authentication(address))
            loadTarget(controller);
        return;
    }
    if (!loaded)
        return;
    // The cover stays up while an account is being connected or a question is open, even if the
    // page underneath wants a sign-in.
    if (NotebookNavigation::isInteractiveGoogleSignIn(address) && !m_connected && !m_connecting
        && !m_mismatchPromptOpen && !m_sameAccountPromptOpen) {
        // This address often forwards by itself. Lowering the cover at once would flash a page
        // that is gone a moment later, so the decision waits.
        if (isServiceLoginRedirectHop(address))
            scheduleRevealIfStillSignIn(controller, m_generation);
        else
            setCoverVisible(false);
    }
}

// Lowers the cover only if, after the delay, no new load has begun and the page still stands at an
// interactive sign-in address.
QCoro::Task<void> GoogleSessionAuthState::scheduleRevealIfStillSignIn(QPointer<PageController> controller,
                                                                      int generation)
{
    QPointer<GoogleSessionAuthState> self(this);
    // Taken before the wait, so a load that starts during the delay shows up as a different
    // number.
    const int serial = m_loadSerial;
    co_await zq::delay(g_timings.revealDelayMs);
    if (!self || !isCurrentVerification(generation) || m_connected || m_connecting || m_mismatchPromptOpen
        || m_sameAccountPromptOpen)
        co_return;
    // The hop has forwarded: the next page, not yet shown at its address,
    // decides about the cover once it loads.
    if (m_loadSerial != serial)
        co_return;
    const std::optional<QUrl> address = currentAddress(controller);
    if (!address || controller != m_controller)
        co_return;
    if (isCloakedHost(*address))
        co_return;
    if (NotebookNavigation::isInteractiveGoogleSignIn(*address))
        setCoverVisible(false);
}

QCoro::Task<void> GoogleSessionAuthState::watchdogTick()
{
    // A tick does nothing while a check, a prompt or a connection is under way. Slow checks
    // therefore do not pile up, however short the interval is.
    if (!m_shown || !m_controller || m_connected || m_connecting || m_cancelPromptOpen || m_closing
        || m_recoveryVisible || m_checkInFlight || m_sameAccountPromptOpen || m_mismatchPromptOpen)
        co_return;
    const QPointer<PageController> controller = m_controller;
    const std::optional<QUrl> address = currentAddress(controller);
    if (!m_shown || !address || m_connected)
        co_return;
    if (isCloakedHost(*address)) {
        setCoverVisible(true);
        // Gives a check that ended without a result another try, without needing a new page event.
        co_await checkAccountVerification(controller);
        co_return;
    }
    // Lowers a cover that stayed up over a sign-in page. The forwarding address is left out
    // because scheduleRevealIfStillSignIn() decides about it, and the page must have loaded far
    // enough to be worth showing.
    if (m_coverVisible && NotebookNavigation::isInteractiveGoogleSignIn(*address)
        && !isServiceLoginRedirectHop(*address) && m_progress >= kWatchdogRevealProgress)
        setCoverVisible(false);
}

QCoro::Task<void> GoogleSessionAuthState::detectGoogleRejection(QPointer<PageController> controller, QUrl address)
{
    QPointer<GoogleSessionAuthState> self(this);
    // Stored before the wait, so the diagnostic report has the address even while the page is
    // still being read.
    m_lastUrl = address.toString();
    const bool rejected =
        co_await GoogleConnectionNavigation::isGoogleRejectionPage(controller, address, g_timings.rejectionReadMs);
    if (!self || !m_shown)
        co_return;
    if (rejected)
        AuthFailureReporter::reportOnce(QString::fromLatin1(kRejectedCode), QString::fromLatin1(kStage));
    // Works in both directions: a later page that is no rejection clears the flag again.
    if (rejected != m_rejectionDetected) {
        m_rejectionDetected = rejected;
        emit changed();
    }
}

// One reading without a retry; the callers repeat it as they need. A missing page, a failing
// script, a result that is no string and a text without an @ sign all give absent. The address
// comes back in lower case, ready to compare.
QCoro::Task<std::optional<QString>> GoogleSessionAuthState::detectGoogleEmail(QPointer<PageController> controller)
{
    if (!controller)
        co_return std::nullopt;
    try {
        const QVariant value = co_await controller->evaluate(emailScript(), g_timings.emailReadMs);
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.contains(QLatin1Char('@')))
                co_return text.toLower();
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

// Three answers: true for a live session, false for none, absent when it could not be found out.
// The automatic checks load the sign-in for false and open the recovery panel for absent, so an
// error must not turn into false.
QCoro::Task<std::optional<bool>> GoogleSessionAuthState::hasGoogleSession()
{
    try {
        const std::optional<bool> live = co_await PersistentGoogleSession::instance().hasLiveSessionTriState(m_controller);
        co_return live;
    } catch (...) {
        co_return std::nullopt;
    }
}

// ---- verification while joining an assistant

namespace {
// Clears a flag of the state when the procedure that set it ends, on every path.
struct FlagReset {
    // The flag is a member of the state. If the state is destroyed while the coroutine waits, this
    // pointer turns null and the destructor leaves the freed memory alone.
    QPointer<GoogleSessionAuthState> state;
    bool *flag;
    ~FlagReset()
    {
        if (state)
            *flag = false;
    }
};
} // namespace

QCoro::Task<void> GoogleSessionAuthState::checkAccountVerification(QPointer<PageController> controller)
{
    if (m_purpose == GoogleConnectionPurpose::appEntry) {
        co_await checkApplicationEntry(controller);
        co_return;
    }
    if (!controller || controller != m_controller || !m_shown || m_connected || m_connecting || m_cancelPromptOpen
        || m_closing || m_recoveryVisible || m_checkInFlight)
        co_return;
    QPointer<GoogleSessionAuthState> self(this);
    // Set before the first wait, so page events and watchdog ticks that come during the check
    // return at the test above.
    m_checkInFlight = true;
    const FlagReset reset{self, &m_checkInFlight};
    const int g = m_generation;
    try {
        const std::optional<QUrl> address = currentAddress(controller);
        if (!isCurrentVerification(g))
            co_return;
        if (!address) {
            showVerificationRecovery();
            co_return;
        }
        // Not a failure: the user is still busy, and a later page event or tick starts the check
        // again.
        if (stillSigningIn(*address) || !NotebookNavigation::allowed(*address))
            co_return;
        setCoverVisible(true);
        // The page may show its account some time after loading, so the reading is repeated. With
        // 10 attempts and a pause of 300 ms, the fallback below would come after 3 seconds plus
        // the reading time.
        for (int attempt = 0; attempt < kAccountAttempts; ++attempt) {
            if (!attemptAllowed(g, true))
                co_return;
            const std::optional<QString> email = co_await detectGoogleEmail(controller);
            // Also guards against a cancel or retry during the reading. m_connected need not be
            // asked here, as onSessionAuthenticated() tests it itself.
            if (!self || !attemptAllowed(g, false))
                co_return;
            if (email) {
                const QString expected = appEmail().toLower();
                // Without an application address no mismatch can be told; onSessionAuthenticated()
                // then refuses the empty address and opens the recovery panel.
                if (!expected.isEmpty() && expected != *email) {
                    qInfo().noquote() << "[GoogleSessionAuth] Google account" << masked(*email)
                                      << "is not the application account" << masked(expected);
                    // Awaited, so m_checkInFlight stays set while the dialog is open and no second
                    // check begins behind it.
                    co_await showAccountMismatchDialog(*email, expected);
                    co_return;
                }
                co_await onSessionAuthenticated(false);
                co_return;
            }
            co_await zq::delay(g_timings.accountRetryMs);
            if (!self)
                co_return;
        }
        if (isCurrentVerification(g))
            co_await handleInconclusiveVerification(controller);
    } catch (...) {
        if (self && isCurrentVerification(g))
            showVerificationRecovery();
    }
}

// Decides without an email. An unknown session opens the recovery panel, a missing one loads the
// sign-in again, and a live one makes the host ask the user whether the account is the same.
QCoro::Task<void> GoogleSessionAuthState::handleInconclusiveVerification(QPointer<PageController> controller)
{
    const int g = m_generation;
    if (!isCurrentVerification(g) || m_connected || m_mismatchPromptOpen)
        co_return;
    QPointer<GoogleSessionAuthState> self(this);
    qInfo().noquote() << "[GoogleSessionAuth] Email Google tidak terdeteksi setelah 32 percobaan, memakai fallback.";
    const std::optional<bool> session = co_await hasGoogleSession();
    if (!self || !isCurrentVerification(g) || m_connected)
        co_return;
    if (!session) {
        showVerificationRecovery();
        co_return;
    }
    if (!*session) {
        // The page handed in may be gone after the wait, so the current one takes its place;
        // loadTarget() ignores null.
        loadTarget(controller ? controller.data() : m_controller.data());
        co_return;
    }
    const std::optional<bool> answer = co_await confirmSameAccount();
    if (!self || !isCurrentVerification(g) || m_connected)
        co_return;
    if (answer == true)
        co_await onSessionAuthenticated(true);
    else if (answer == false && m_controller)
        m_controller->reload();
}

// Connects the session in the page to the application's account. userConfirmed makes up for an
// email that could not be read, but not for one that differs.
QCoro::Task<void> GoogleSessionAuthState::onSessionAuthenticated(bool userConfirmed)
{
    const int g = m_generation;
    if (!isCurrentVerification(g) || m_connected || m_connecting)
        co_return;
    QPointer<GoogleSessionAuthState> self(this);
    // Set before the first wait, so a second call returns at the test above while this one runs.
    m_connecting = true;
    emit changed();
    const QString expected = appEmail().toLower();
    // Ends the attempt without leaving: connecting clears, and the recovery
    // panel opens when asked.
    auto stop = [self](bool recover) {
        if (!self)
            return;
        self->m_connecting = false;
        emit self->changed();
        if (recover)
            self->showVerificationRecovery();
    };
    try {
        const QPointer<PageController> controller = m_controller;
        const std::optional<QUrl> address = currentAddress(controller);
        if (!isCurrentVerification(g)) {
            // The attempt is outdated and something else already decides what is shown, so no
            // recovery panel is opened over it.
            stop(false);
            co_return;
        }
        if (!controller || expected.isEmpty() || !address || !NotebookNavigation::allowed(*address)) {
            stop(true);
            co_return;
        }
        // Read again although the caller may have just done so: the page can have moved to another
        // account since.
        const std::optional<QString> email = co_await detectGoogleEmail(controller);
        if (!self)
            co_return;
        if (!isCurrentVerification(g)) {
            stop(false);
            co_return;
        }
        // The expected address passes. Another one stops the attempt even after the user said yes,
        // and no address passes only with that yes.
        if ((email && *email != expected) || (!email && !userConfirmed)) {
            stop(true);
            co_return;
        }
        // Lets the cookie step ask, while it works, whether its result is still wanted. A changed
        // application account makes it false too, as the expected address is held as a copy.
        std::function<bool()> stillCurrent = [self, g, expected] {
            return self && self->isCurrentVerification(g) && appEmail().toLower() == expected;
        };
        const bool persisted =
            co_await PersistentGoogleSession::instance().lockAndPersistCookies(controller, expected, std::move(stillCurrent));
        if (!self)
            co_return;
        if (!isCurrentVerification(g)) {
            stop(false);
            co_return;
        }
        if (!persisted) {
            qInfo().noquote() << "[GoogleSessionAuth] Google session of" << masked(expected) << "not confirmed";
            stop(true);
            co_return;
        }
        qInfo().noquote() << "[GoogleSessionAuth] Google session verified for" << masked(expected);
        // The session is stored now, so the page can go. The flag is set before the signal, so the
        // screen goes straight to its connected page.
        m_connected = true;
        m_watchdog.stop();
        dropController();
        emit changed();
        co_await zq::delay(g_timings.connectedHoldMs);
        if (!self)
            co_return;
        // The connected page is shown for a moment first. A cancel begun during that time has
        // raised the generation, and the route is then not closed as verified.
        if (isCurrentVerification(g)) {
            leave();
            if (m_host)
                m_host->closeWith(GoogleConnectionResult::verified);
        }
    } catch (...) {
        if (self && isCurrentVerification(g))
            stop(true);
    }
}

// ---- verification while signing in to the application

QCoro::Task<void> GoogleSessionAuthState::checkApplicationEntry(QPointer<PageController> controller)
{
    // Signing in has a fixed order: a live session, then the email, then the stored cookies, then
    // the owner and the application's user. Each wait is a point where a cancel or retry can end
    // it, and then the later steps mostly do not run.
    const int g = m_generation;
    if (!controller || controller != m_controller || !isCurrentVerification(g) || m_checkInFlight || m_connecting)
        co_return;
    QPointer<GoogleSessionAuthState> self(this);
    m_checkInFlight = true;
    const FlagReset reset{self, &m_checkInFlight};
    try {
        const std::optional<QUrl> address = currentAddress(controller);
        if (!isCurrentVerification(g) || !address)
            co_return;
        // The user is still typing or choosing, so the page is left alone until it moves on.
        if (NotebookNavigation::isInteractiveGoogleSignIn(*address))
            co_return;
        const bool notebook = NotebookNavigation::isNotebookHost(*address);
        if (notebook && NotebookNavigation::authentication(*address)) {
            setCoverVisible(true);
            loadTarget(controller);
            co_return;
        }
        const bool accountPage = GoogleConnectionNavigation::isAccountPage(*address);
        // Other pages prove nothing about the session; the check waits for the next event.
        if (!notebook && !accountPage)
            co_return;

        setCoverVisible(true);
        const std::optional<bool> session = co_await hasGoogleSession();
        if (!self || !isCurrentVerification(g))
            co_return;
        if (!session) {
            showVerificationRecovery();
            co_return;
        }
        if (!*session) {
            loadTarget(controller);
            co_return;
        }

        std::optional<QString> email;
        // Stops at the first address found. When none appears the loop just runs out, and the test
        // for a missing email below decides.
        for (int attempt = 0; attempt < kEntryAttempts; ++attempt) {
            if (!attemptAllowed(g, false))
                co_return;
            const std::optional<QString> read = co_await detectGoogleEmail(controller);
            if (!self)
                co_return;
            if (read && !read->trimmed().isEmpty() && read->contains(QLatin1Char('@'))) {
                email = read->trimmed().toLower();
                break;
            }
            co_await zq::delay(g_timings.entryRetryMs);
            if (!self)
                co_return;
        }
        if (!isCurrentVerification(g))
            co_return;

        // A failed reading on the notebook goes on to the account page, whose load starts this
        // check again. A failure there opens the recovery panel, so the two pages cannot send each
        // other round without end.
        if (!email) {
            // The account page shows the address in its own text.
            if (notebook && controller)
                controller->load(accountManagementRoot());
            else
                showVerificationRecovery();
            co_return;
        }

        // No expected address is compared here, unlike in onSessionAuthenticated(), because the
        // account read from the page is the one to be taken over.
        std::function<bool()> stillCurrent = [self, g] { return self && self->isCurrentVerification(g); };
        const bool persisted =
            co_await PersistentGoogleSession::instance().lockAndPersistCookies(controller, *email, std::move(stillCurrent));
        if (!self || !persisted || !isCurrentVerification(g))
            co_return; // the next page event or watchdog tick tries again
        // Runs only after the cookies were stored, so no owner is recorded for a session that was
        // not kept.
        co_await PersistentGoogleSession::instance().establishVerifiedOwner(*email);
        if (!self || !isCurrentVerification(g))
            co_return;
        // There is no currency check between these two calls, so a cancel that arrives during the
        // first does not keep the second from running.
        co_await AuthService::rememberWebSessionOwner(*email);
        co_await AuthService::establishVerifiedWebUser(*email);
        if (!self || !isCurrentVerification(g))
            co_return;
        qInfo().noquote() << "[GoogleSessionAuth] Signed in with the Google session of" << masked(*email);
        if (accountPage && controller)
            controller->load(NotebookNavigation::notebookRoot());
        enterApplication();
    } catch (...) {
    }
}

void GoogleSessionAuthState::enterApplication()
{
    if (!m_shown || m_connecting || m_cancelPromptOpen || m_closing)
        return;
    // Makes every other running check outdated. m_connecting is not cleared again, because the
    // screen is being left and nothing else may begin.
    ++m_generation;
    m_connecting = true;
    emit changed();
    leave();
    if (m_host)
        m_host->replaceStackWith(QStringLiteral("/dashboard"));
}

void GoogleSessionAuthState::showVerificationRecovery()
{
    if (!m_shown || m_cancelPromptOpen || m_closing)
        return;
    // Outdates all running checks, the caller's own included, so callers return right after this.
    // The page is dropped so that nothing goes on loading behind the panel; a retry creates a new
    // one.
    ++m_generation;
    m_recoveryVisible = true;
    m_coverVisible = false;
    dropController();
    emit changed();
}

// ---- controls

void GoogleSessionAuthState::backAction()
{
    // Steps back inside the web page's own history first. At its start, or with no page as during
    // recovery, back means leaving.
    if (m_controller && m_controller->canGoBack()) {
        m_controller->back();
        return;
    }
    confirmCancelConnection();
}

QCoro::Task<void> GoogleSessionAuthState::confirmCancelConnection()
{
    if (!m_shown || m_cancelPromptOpen || m_closing)
        co_return;
    // Signing in to the application has nothing to put off, so it returns to the login screen
    // without a question.
    if (m_purpose == GoogleConnectionPurpose::appEntry) {
        m_closing = true;
        ++m_generation;
        emit changed();
        leave();
        if (m_host)
            m_host->replaceStackWith(QStringLiteral("/login"));
        co_return;
    }
    QPointer<GoogleSessionAuthState> self(this);
    m_cancelPromptOpen = true;
    ++m_generation; // every running check stops
    emit changed();
    // Without a host the answer is absent, which counts as staying.
    const std::optional<bool> answer = m_host ? co_await m_host->askCancelConnection() : std::optional<bool>();
    if (!self)
        co_return;
    m_cancelPromptOpen = false;
    emit changed();
    // The screen may have been left while the dialog was open, hence the second test. After a no
    // the checks resume with the next page event or watchdog tick.
    if (answer == true && m_shown) {
        m_closing = true;
        ++m_generation;
        emit changed();
        leave();
        if (m_host)
            m_host->closeWith(GoogleConnectionResult::deferred);
    }
}

void GoogleSessionAuthState::retryVerification()
{
    if (!m_shown || m_cancelPromptOpen || m_closing)
        return;
    ++m_generation;
    // The cover goes up first and comes down again when the loaded page turns out to be an
    // interactive sign-in.
    m_coverVisible = true;
    // Gives the new attempt its full number of reloads before a lost web process leads to
    // recovery.
    m_processLosses.clear();
    if (m_recoveryVisible) {
        // Cleared before createController(), which opens the recovery panel itself when no page
        // can be made; clearing it afterwards would hide that panel. The new page loads the
        // sign-in on its own.
        m_recoveryVisible = false;
        emit changed();
        createController();
        return;
    }
    emit changed();
    loadTarget(m_controller);
}

QCoro::Task<void> GoogleSessionAuthState::handleManualContinue()
{
    if (!m_shown || m_connected || m_connecting || m_cancelPromptOpen || m_closing)
        co_return;
    // There is no page to check during recovery, so the button works as a retry.
    if (m_recoveryVisible) {
        retryVerification();
        co_return;
    }
    QPointer<GoogleSessionAuthState> self(this);
    const int g = m_generation;
    const QPointer<PageController> controller = m_controller;
    const std::optional<QUrl> address = currentAddress(controller);
    if (!isCurrentVerification(g))
        co_return;
    // The page is not one that can prove an account yet, so the user gets a notice and the page
    // stays as it is.
    if (!address || !NotebookNavigation::allowed(*address)) {
        if (m_host)
            m_host->warnSignInUnfinished();
        co_return;
    }
    if (controller) {
        // Read once only, without the waiting loop of the automatic check, since the user is
        // waiting for a reaction.
        const std::optional<QString> email = co_await detectGoogleEmail(controller);
        if (!self || !isCurrentVerification(g))
            co_return;
        if (email) {
            const QString expected = appEmail().toLower();
            if (!expected.isEmpty() && expected != *email) {
                showAccountMismatchDialog(*email, expected);
                co_return;
            }
            co_await onSessionAuthenticated(false);
            co_return;
        }
    }
    if (!isCurrentVerification(g))
        co_return;
    const std::optional<bool> session = co_await hasGoogleSession();
    if (!self || !isCurrentVerification(g))
        co_return;
    // An unknown session and a missing one both open the recovery panel here, whereas the
    // automatic check loads the sign-in again for a missing one.
    if (session != true) {
        showVerificationRecovery();
        co_return;
    }
    const std::optional<bool> answer = co_await confirmSameAccount();
    if (!self || !isCurrentVerification(g))
        co_return;
    if (answer == true)
        co_await onSessionAuthenticated(true);
    else if (m_coverVisible && m_controller)
        m_controller->reload();
}

QCoro::Task<std::optional<bool>> GoogleSessionAuthState::confirmSameAccount()
{
    if (!m_shown || !m_host)
        co_return std::nullopt;
    QPointer<GoogleSessionAuthState> self(this);
    // While this is set the watchdog stays idle and handleUrlNavigation() does not lower the
    // cover.
    m_sameAccountPromptOpen = true;
    emit changed();
    const std::optional<bool> answer = co_await m_host->askSameAccount(appEmail().toLower());
    if (!self)
        co_return std::nullopt;
    m_sameAccountPromptOpen = false;
    emit changed();
    co_return answer;
}

QCoro::Task<void> GoogleSessionAuthState::showAccountMismatchDialog(QString googleEmail, QString appEmail)
{
    // The automatic check and the continue button can both find the mismatch; the second call
    // returns instead of opening another dialog.
    if (m_mismatchPromptOpen || !m_host)
        co_return;
    QPointer<GoogleSessionAuthState> self(this);
    m_mismatchPromptOpen = true;
    emit changed();
    const std::optional<GoogleSessionAuthHost::MismatchChoice> choice =
        co_await m_host->askAccountMismatch(std::move(googleEmail), std::move(appEmail));
    if (!self)
        co_return;
    // Cleared before the choice is carried out, so the page loaded next can lower the cover and be
    // checked. Closing the dialog without a choice loads nothing, and a later check can ask again.
    m_mismatchPromptOpen = false;
    emit changed();
    if (choice == GoogleSessionAuthHost::MismatchChoice::exit) {
        confirmCancelConnection();
    } else if (choice == GoogleSessionAuthHost::MismatchChoice::switchAccount) {
        // Hides the old account's page until the account chooser has loaded as an interactive
        // sign-in.
        setCoverVisible(true);
        if (m_controller)
            m_controller->load(accountChooserUrl());
    }
}
