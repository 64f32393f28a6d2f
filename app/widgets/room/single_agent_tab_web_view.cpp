/*
 * Shows one assistant tab: fetches its notebook address, loads it in a web page kept by the tab,
 * and covers the page until its input reports ready. The state lives in the tab object;
 * displayOf() derives the display from it and rebuild() fits the widgets to it, so handlers change
 * the tab first and then call rebuild(). The normal path runs from fetchUrl() through
 * ensureWebView() and the load events to checkReady() and completeReady(). Sign-in, refused
 * access, HTTP errors and lost render processes leave that path and either restart the readiness
 * check or end in a panel. Coroutines that change the tab after a wait first test that this view
 * still exists and shows the same tab.
 */
#include "widgets/room/single_agent_tab_web_view.h"

#include "base/detached.h"
#include "core/app_copy.h"
#include "base/async.h"
#include "core/build_config.h"
#include "base/completion.h"
#include "core/easing.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_radius.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "core/navigation_guard.h"
#include "core/preferences.h"
#include "core/text_keys.h"
#include "models/answer_shaping.h"
#include "models/bookmark_model.h"
#include "models/copied_answer_bookmark.h"
#include "models/google_connection_purpose.h"
#include "platform/clock.h"
#include "platform/native_services.h"
#include "platform/page_controller.h"
#include "platform/preferences_store.h"
#include "services/agent_access_exception.h"
#include "services/agent_session_manager.h"
#include "services/auth_failure_reporter.h"
#include "services/auth_service.h"
#include "services/bookmark_service.h"
#include "services/desktop_web_view_runtime.h"
#include "services/diagnostic_report_service.h"
#include "services/diagnostic_report_ui.h"
#include "services/google_connection_navigation.h"
#include "services/notebook_navigation.h"
#include "services/persistent_google_session.h"
#include "services/telemetry_service.h"
#include "widgets/app_error_state.h"
#include "widgets/app_loader.h"
#include "widgets/app_snack_bar.h"
#include "widgets/room/room_sheets.h"
#include "widgets/desktop_web_view_gate.h"
#include "widgets/haptics.h"
#include "widgets/room/page_bridge.h"
#include "widgets/room/page_scripts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// One set for all tab views of the process. g_services starts without functions and is filled by
// services() on first use.
SingleAgentTabWebView::Timings g_timings;
SingleAgentTabWebView::Services g_services;
SingleAgentTabWebView::TroubleHelp g_troubleHelp;

SingleAgentTabWebView::Services defaultServices()
{
    SingleAgentTabWebView::Services s;
    // These lambdas hand back the service's own task and are not coroutines themselves, so the
    // caller awaits the service directly.
    s.fetchAgentUrl = [](QString agentId, std::optional<UserModel> user, bool force,
                         AgentService::UrlUpdated onUpdated) -> QCoro::Task<QString> {
        return AgentService().getAgentUrl(std::move(agentId), std::move(user), force, std::move(onUpdated));
    };
    s.restoreWebSession = [](QString email) -> QCoro::Task<bool> {
        return PersistentGoogleSession::instance().restoreSessionIfAvailable(std::move(email));
    };
    s.hasLiveSession = [](PageController *controller) -> QCoro::Task<std::optional<bool>> {
        return PersistentGoogleSession::instance().hasLiveSessionTriState(controller);
    };
    s.openGoogleSignIn = [](QWidget *context) -> QCoro::Task<QVariant> {
        return NavigationGuard::safePushNamed(context, QStringLiteral("/google_session_auth"),
                                              QVariant::fromValue(GoogleConnectionPurpose::aiRoom));
    };
    s.submitReport = [](QWidget *context, QString code, std::optional<QString> page, QString stage,
                        std::optional<RoomFailure> failure, QList<QPair<QString, bool>> flags) -> QCoro::Task<void> {
        return DiagnosticReportUi::submitDiagnosticFromUi(context, std::move(code), std::move(page), std::move(stage),
                                                          std::move(failure), std::move(flags));
    };
    return s;
}

SingleAgentTabWebView::Services &services()
{
    // One function stands for the whole set: while fetchAgentUrl is empty, all five are replaced
    // by the defaults. Code that fills g_services must therefore set this one.
    if (!g_services.fetchAgentUrl)
        g_services = defaultServices();
    return g_services;
}

QStringList troubleSteps()
{
    // A step function set through setTroubleHelp() wins, even when the list it returns is empty.
    if (g_troubleHelp.steps)
        return g_troubleHelp.steps();
    return {Loc::tr(TextKeys::aiHelpStep1), Loc::tr(TextKeys::aiHelpStep2), Loc::tr(TextKeys::aiHelpStep3),
            Loc::tr(TextKeys::aiHelpStep4)};
}

// The readable name of an error's type ("std::runtime_error").
QString typeName(const std::exception &e)
{
    int status = 0;
    // With no buffer passed in, the demangler allocates the result with malloc, so it is released
    // with free below; freeing null does nothing. If demangling fails, the raw type name is used.
    char *readable = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && readable ? readable : typeid(e).name());
    std::free(readable);
    return name;
}

void breadcrumb(const QString &message, const QString &category)
{
    TelemetryService::instance().leaveBreadcrumb(message, category);
}

// The result of a web-session restore started before the address fetch and
// awaited after it.
struct PendingRestore {
    // Held by both the restore and the fetch, so it outlives whichever ends first. live is written
    // before done completes, and fetchUrl() reads it only after waiting for done.
    std::shared_ptr<zq::Completion> done = std::make_shared<zq::Completion>();
    bool live = false;
};

// Started by fetchUrl() without being awaited. It completes done after an answer, a time-out or an
// exception alike, because fetchUrl() puts no limit of its own on that wait. No answer in time
// counts as no live session.
QCoro::Task<void> runRestore(std::shared_ptr<PendingRestore> pending, QString email, int limitMs)
{
    try {
        // The function is copied into the frame, so replacing the services during the wait does
        // not take it away.
        auto restore = services().restoreWebSession;
        const std::optional<bool> live = co_await zq::withTimeout(restore(std::move(email)), limitMs);
        pending->live = live.value_or(false);
    } catch (...) {
        pending->live = false;
    }
    pending->done->complete();
}

// The caller does not wait, so the controller pointer and the script are taken by value and belong
// to this coroutine's frame.
QCoro::Task<void> evaluateIgnoring(QPointer<PageController> controller, QString script, int limitMs)
{
    if (!controller)
        co_return;
    try {
        co_await controller->evaluate(std::move(script), limitMs);
    } catch (...) {
        // Pause, resume and clean-up scripts: the next event sends them again.
    }
}

// The texts of address-service reasons the tab knows.
std::optional<QString> reasonText(const QString &reason)
{
    // Holds text keys and not translated texts, so a change of language shows at the next call. An
    // unknown reason gives nothing, and fetchUrl() then goes on to its more general messages.
    static const QHash<QString, QLatin1String> table = {
        {QStringLiteral("access_provisioning"), TextKeys::roomPreparing},
        {QStringLiteral("notebook_unavailable"), TextKeys::roomNotebookUnavailable},
        {QStringLiteral("identity_mismatch"), TextKeys::roomVerifiedEmailRequired},
        {QStringLiteral("app_update_required"), TextKeys::roomAppUpdateRequired},
        {QStringLiteral("request_rate_limited"), TextKeys::roomRequestLimited},
    };
    const auto it = table.constFind(reason);
    if (it == table.constEnd())
        return std::nullopt;
    return Loc::tr(*it);
}

// Chromium's network error names for the codes a page load commonly ends with.
const QHash<int, QString> &engineErrorNames()
{
    static const QHash<int, QString> names = {
        {-1, QStringLiteral("io-pending")},
        {-2, QStringLiteral("failed")},
        {-3, QStringLiteral("aborted")},
        {-6, QStringLiteral("file-not-found")},
        {-7, QStringLiteral("timed-out")},
        {-10, QStringLiteral("access-denied")},
        {-11, QStringLiteral("not-implemented")},
        {-20, QStringLiteral("blocked-by-client")},
        {-21, QStringLiteral("network-changed")},
        {-27, QStringLiteral("blocked-by-response")},
        {-100, QStringLiteral("connection-closed")},
        {-101, QStringLiteral("connection-reset")},
        {-102, QStringLiteral("connection-refused")},
        {-103, QStringLiteral("connection-aborted")},
        {-104, QStringLiteral("connection-failed")},
        {-105, QStringLiteral("name-not-resolved")},
        {-106, QStringLiteral("internet-disconnected")},
        {-107, QStringLiteral("ssl-protocol-error")},
        {-108, QStringLiteral("address-invalid")},
        {-109, QStringLiteral("address-unreachable")},
        {-113, QStringLiteral("ssl-version-or-cipher-mismatch")},
        {-118, QStringLiteral("connection-timed-out")},
        {-130, QStringLiteral("proxy-connection-failed")},
        {-137, QStringLiteral("name-resolution-failed")},
        {-200, QStringLiteral("cert-common-name-invalid")},
        {-201, QStringLiteral("cert-date-invalid")},
        {-202, QStringLiteral("cert-authority-invalid")},
        {-300, QStringLiteral("invalid-url")},
        {-310, QStringLiteral("too-many-redirects")},
        {-320, QStringLiteral("invalid-response")},
        {-324, QStringLiteral("empty-response")},
        {-501, QStringLiteral("insecure-response")},
    };
    return names;
}

// The daily-limit notice: a clock badge, the title and the body on a card.
class LimitNotice : public QWidget {
public:
    explicit LimitNotice(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dailyLimitNotice"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        m_badge = new QWidget(this);
        m_badge->setFixedSize(36, 36);
        // The badge is a plain widget; its picture is drawn by this notice's eventFilter().
        m_badge->installEventFilter(this);
        row->addWidget(m_badge, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        // The brightness is looked up whenever the style is asked for, so the notice does not
        // store a theme.
        m_title = new ZQText(QString(), [this] {
            return ScholarlyFonts::outfit({.color = ZQColors::ink(AppTheme::isDarkAt(this)), .fontSize = 15, .fontWeight = 600});
        }, this);
        m_body = new ZQText(QString(), [this] {
            return ScholarlyFonts::outfit(
                {.color = ZQColors::secondaryText(AppTheme::isDarkAt(this)), .fontSize = 13, .height = 1.5});
        }, this);
        texts->addWidget(m_title);
        texts->addWidget(m_body);
        row->addLayout(texts, 1);
    }

    // The reset time comes from the page: shown as plain text.
    void setTexts(const std::optional<QString> &resetTime)
    {
        // A missing reset time and an empty one both select the body text without a time.
        m_title->setText(Loc::tr(TextKeys::chatDailyLimitTitle));
        m_body->setText(resetTime && !resetTime->isEmpty()
                            ? Loc::tr(TextKeys::chatDailyLimitBodyWithTime, {*resetTime})
                            : Loc::tr(TextKeys::chatDailyLimitBody));
    }
    ZQText *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ZQColors::border(dark), 1));
        p.setBrush(ZQColors::raised(dark));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_badge && event->type() == QEvent::Paint) {
            const bool dark = AppTheme::isDarkAt(this);
            QPainter p(m_badge);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(ZQColors::surfaceSubtle(dark));
            p.drawRoundedRect(QRectF(m_badge->rect()), 10, 10);
            // An icon of 20 with 8 on each side fills the badge of 36. Returning true afterwards
            // keeps the badge's own paint handler from running.
            ZQIcon::paint(&p, QRectF(8, 8, 20, 20), QStringLiteral("schedule_outlined"), ZQColors::ink(dark));
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget *m_badge = nullptr;
    ZQText *m_title = nullptr;
    ZQText *m_body = nullptr;
};

// A picture of the cover that fades in or out above the page, so the web
// view itself never sits under a graphics effect.
class FadeOverlay : public QWidget {
public:
    FadeOverlay(QPixmap picture, bool fadeIn, int durationMs, QWidget *parent, std::function<void()> done)
        : QWidget(parent), m_picture(std::move(picture)), m_opacity(fadeIn ? 0.0 : 1.0)
    {
        // Clicks go through to what lies below while the picture fades.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *animation = new QVariantAnimation(this);
        animation->setDuration(durationMs);
        animation->setStartValue(fadeIn ? 0.0 : 1.0);
        animation->setEndValue(fadeIn ? 1.0 : 0.0);
        animation->setEasingCurve(Easing::easeOut());
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_opacity = v.toDouble();
            update();
        });
        // done runs before the overlay goes, and the deletion is deferred because this is called
        // from the overlay's own animation. When updateCover() deletes the overlay early, the
        // animation goes with it as its child and done is not called.
        connect(animation, &QVariantAnimation::finished, this, [this, done] {
            if (done)
                done();
            deleteLater();
        });
        animation->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(m_opacity);
        p.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    double m_opacity;
};

} // namespace

// ------------------------------------------------------------------ statics

SingleAgentTabWebView::Display SingleAgentTabWebView::displayOf(const AgentSessionTab &tab)
{
    // The order of the tests decides. Fetching comes before an error left in the tab, and without
    // an error text the page is shown even when it is Google's sign-in page. With an error text
    // the sign-in flag selects the same-account panel, and only then does the permission flag
    // count.
    if (tab.isFetchingUrl)
        return Display::fetching;
    if (!tab.errorMessage)
        return Display::page;
    if (tab.googleAuthPage)
        return Display::sameAccount;
    if (!tab.permissionError)
        return Display::loadFailure;
    return Display::permission;
}

bool SingleAgentTabWebView::shouldTimeoutRoomLoad(int elapsedSeconds, std::optional<int> sinceProgressSeconds)
{
    // Below the first limit the load goes on in any case, and from the extended limit on it ends
    // in any case. Between the two, recent progress buys more time, while a load that has reported
    // no progress at all times out.
    if (elapsedSeconds < kLoadTimeoutSeconds)
        return false;
    if (elapsedSeconds >= kExtendedLoadTimeoutSeconds)
        return true;
    if (sinceProgressSeconds && *sinceProgressSeconds < kRecentProgressSeconds)
        return false;
    return true;
}

QString SingleAgentTabWebView::viewKey(const AgentSessionTab &tab)
{
    // The tab's number is part of the key because two tabs can belong to the same agent.
    return QStringLiteral("agent_tab_") + tab.agent.agentId + QLatin1Char('_') + QString::number(tab.id);
}

QString SingleAgentTabWebView::loadErrorCode(int engineCode)
{
    // -105 gives load-name-not-resolved, a code without an entry such as -999 gives load--999 with
    // its own minus sign, and 0 gives load-unknown.
    if (engineCode == 0)
        return QStringLiteral("load-unknown");
    const auto &names = engineErrorNames();
    const auto it = names.constFind(engineCode);
    return QStringLiteral("load-") + (it != names.constEnd() ? *it : QString::number(engineCode));
}

void SingleAgentTabWebView::setTimingsForTests(const Timings &timings) { g_timings = timings; }
void SingleAgentTabWebView::setServicesForTests(const Services &s)
{
    // Starts from the defaults, not from the current set. A test replaces only the functions it
    // passes, and replacements from an earlier call are gone.
    Services merged = defaultServices();
    if (s.fetchAgentUrl)
        merged.fetchAgentUrl = s.fetchAgentUrl;
    if (s.restoreWebSession)
        merged.restoreWebSession = s.restoreWebSession;
    if (s.hasLiveSession)
        merged.hasLiveSession = s.hasLiveSession;
    if (s.openGoogleSignIn)
        merged.openGoogleSignIn = s.openGoogleSignIn;
    if (s.submitReport)
        merged.submitReport = s.submitReport;
    g_services = merged;
}
void SingleAgentTabWebView::setTroubleHelp(TroubleHelp help) { g_troubleHelp = std::move(help); }
void SingleAgentTabWebView::resetForTests()
{
    g_timings = Timings();
    g_services = defaultServices();
    g_troubleHelp = TroubleHelp();
}

// ---------------------------------------------------------------- lifecycle

SingleAgentTabWebView::SingleAgentTabWebView(TabPtr tab, bool isActive, QWidget *parent)
    : QWidget(parent), m_tab(std::move(tab)), m_active(isActive)
{
    setObjectName(viewKey(*m_tab));
    setAttribute(Qt::WA_StyledBackground, false);
    m_signInTimer = new QTimer(this);
    m_signInTimer->setSingleShot(true);
    // The switch to the sign-in display is delayed by this timer, and it is skipped if the session
    // became ready in the meantime.
    connect(m_signInTimer, &QTimer::timeout, this, [this] {
        if (!m_tab->sessionReady)
            enterGoogleSignIn();
    });
    m_readinessTimer = new QTimer(this);
    connect(m_readinessTimer, &QTimer::timeout, this, [this] { checkReady(); });
    m_inputRecoveryTimer = new QTimer(this);
    connect(m_inputRecoveryTimer, &QTimer::timeout, this, [this] { recoverMissingInput(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The gate receives a builder instead of a finished body, so m_body can still be null;
    // rebuild() and layoutBody() test for that.
    m_gate = new DesktopWebViewGate([this](QWidget *parent) { return buildBody(parent); }, this);
    layout->addWidget(m_gate);
    connect(m_gate, &DesktopWebViewGate::notice, this, [this](const QString &text) { AppSnackBar::error(this, text); });

    connect(&AgentSessionManager::instance(), &ChangeNotifier::changed, this,
            &SingleAgentTabWebView::onSessionManagerChanged);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &SingleAgentTabWebView::onApplicationStateChanged);
    // The panel key covers the title, message and steps but not the button labels. Clearing it
    // makes updatePanel() build the panel anew in the new language.
    Loc::watch(this, [this] {
        m_panelKey.clear();
        rebuild();
    });
    // Remembered so that onThemeChanged() can tell a change of brightness from other palette
    // changes.
    m_lastIsDark = isDark();

    rebuild();
    // A tab that already has its address, perhaps with a page open, is shown as it is and not
    // fetched again.
    if (!m_tab->notebookUrl)
        fetchUrl();
}

SingleAgentTabWebView::~SingleAgentTabWebView()
{
    stopReadinessTimers();
    m_signInTimer->stop();
    AppSnackBar::clear(this);
    // The page outlives this view: its keep-alive owns it.
    if (m_adopted && m_adopted->view()) {
        // Taken out of this widget's tree first, since Qt deletes children together with their
        // parent.
        m_adopted->view()->hide();
        m_adopted->view()->setParent(nullptr);
    }
}

void SingleAgentTabWebView::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active) {
        // A tab in the background is not polled, and its clock is cleared so that the time spent
        // hidden does not count towards the time-out.
        stopReadinessTimers();
        resetLoadingClock();
        evaluateQuietly(PageScripts::pauseScript());
        return;
    }
    verifySurfaceHealth();
    evaluateQuietly(PageScripts::activateScript());
    const AgentSessionTab &t = *m_tab;
    // The check starts again only for a tab that is still loading. A ready tab, an error, a
    // running fetch and a sign-in page each have their own way on.
    if (!t.sessionReady && !t.errorMessage && !t.isFetchingUrl && !t.googleAuthPage
        && AgentSessionManager::instance().roomOpen())
        startReadinessCheck();
}

void SingleAgentTabWebView::setTab(TabPtr tab)
{
    if (!tab || tab == m_tab)
        return;
    stopReadinessTimers();
    m_signInTimer->stop();
    resetLoadingClock();
    m_readyHits = 0;
    m_accessRetries = 0;
    m_processLosses.clear();
    // Raising both counters makes the old tab's work stale: fetchUrl() compares the first after
    // its waits, and a scheduled access retry compares the second.
    ++m_fetchGeneration;
    ++m_accessGeneration;
    if (m_adopted && m_adopted->view()) {
        // The old tab keeps its page, so the view is only detached here and not deleted.
        m_adopted->view()->hide();
        m_adopted->view()->setParent(nullptr);
    }
    delete m_bridge;
    m_bridge = nullptr;
    m_adopted = nullptr;
    m_tab = std::move(tab);
    setObjectName(viewKey(*m_tab));
    // The panel on screen belongs to the old tab. Without a key it is rebuilt even if the new tab
    // would show the same texts.
    m_panelKey.clear();
    rebuild();
    if (!m_tab->notebookUrl)
        fetchUrl();
}

qint64 SingleAgentTabWebView::nowMs() const
{
    // The service clock is preferred, with the wall clock as fallback. Only differences between
    // these values are used, so their starting point does not matter.
    const auto clock = NativeServices::instance().clock;
    return clock ? clock->elapsedMs() : QDateTime::currentMSecsSinceEpoch();
}

void SingleAgentTabWebView::resetLoadingClock()
{
    // With no start time, the next load start or readiness check sets a new one, and the time-out
    // counts from there. A last progress of -1 stands for no percentage seen yet.
    m_loadStartedAt.reset();
    m_lastProgressAt.reset();
    m_lastProgress = -1;
}

bool SingleAgentTabWebView::isDark() const { return AppTheme::isDarkAt(this); }

// The cached account is asked first, then the cloud one. The result is trimmed, and it is empty
// when neither has an address.
QString SingleAgentTabWebView::userEmail() const
{
    AuthService auth;
    if (const auto cached = auth.cachedCurrentUser(); cached && !cached->email().trimmed().isEmpty())
        return cached->email().trimmed();
    if (const auto cloud = auth.currentUser(); cloud && !cloud->email.trimmed().isEmpty())
        return cloud->email.trimmed();
    return QString();
}

QString SingleAgentTabWebView::sessionEmail() const
{
    // Without a signed-in account, the owner of the live web session supplies the address.
    const QString email = userEmail();
    if (!email.isEmpty())
        return email;
    return PersistentGoogleSession::liveOwnerEmail().value_or(QString()).trimmed();
}

// Asks the cloud account before the cached one, the opposite order from userEmail(). No identifier
// at all is reported as nullopt, not as an empty string.
std::optional<QString> SingleAgentTabWebView::currentUserId() const
{
    AuthService auth;
    if (const auto cloud = auth.currentUser(); cloud && !cloud->uid.isEmpty())
        return cloud->uid;
    if (const auto cached = auth.cachedCurrentUser(); cached && !cached->uid().isEmpty())
        return cached->uid();
    return std::nullopt;
}

void SingleAgentTabWebView::setFailure(const QString &stage, const QString &code, std::optional<QString> reason,
                                       std::optional<QString> pageScheme)
{
    // The attempt identifier comes from the fetch that started the tab's current attempt, while
    // the event identifier is new each time, so several failures within one attempt can be told
    // apart.
    RoomFailure failure;
    failure.stage = stage;
    failure.code = code;
    failure.agentId = m_tab->agent.agentId;
    failure.attemptId = m_tab->diagnosticId;
    failure.eventId = newDiagnosticId();
    failure.reason = std::move(reason);
    failure.pageScheme = std::move(pageScheme);
    m_tab->failure = failure;
}

void SingleAgentTabWebView::evaluateQuietly(const QString &script)
{
    // Starts the evaluation and returns without waiting; a tab with no page is passed over. Both
    // the result and a failure are dropped.
    if (m_tab->controller)
        evaluateIgnoring(m_tab->controller, script, g_timings.evaluationLimitMs);
}

// ------------------------------------------------------------------ content

QWidget *SingleAgentTabWebView::buildBody(QWidget *parent)
{
    // The layers are siblings placed by hand in layoutBody(), which also fixes their order: web
    // page, menu layer, report button, limit notice, cover, fade picture and failure panel.
    m_body = new QWidget(parent);
    m_body->setObjectName(QStringLiteral("agentTabBody"));
    m_body->installEventFilter(this);

    m_webHost = new QWidget(m_body);
    m_webHost->setObjectName(QStringLiteral("agentTabWebHost"));
    auto *webLayout = new QVBoxLayout(m_webHost);
    webLayout->setContentsMargins(0, 0, 0, 0);

    // An empty widget over the page while the menu is open. It takes the press that dismisses the
    // menu, so the page does not get that click.
    m_menuLayer = new QWidget(m_body);
    m_menuLayer->setObjectName(QStringLiteral("agentTabMenuLayer"));
    m_menuLayer->installEventFilter(this);
    m_menuLayer->hide();

    m_reportButton = new ZQButton(ZQButton::Variant::Filled, Loc::tr(TextKeys::reportSend),
                                  QStringLiteral("flag_outlined"), m_body);
    m_reportButton->setObjectName(QStringLiteral("agentTabReportButton"));
    connect(m_reportButton, &QPushButton::clicked, this, [this] { sendRoomReport(); });
    m_reportButton->hide();

    m_limitNotice = new LimitNotice(m_body);
    m_limitNotice->hide();

    m_cover = new QWidget(m_body);
    m_cover->setObjectName(QStringLiteral("agentTabCover"));
    m_cover->setAutoFillBackground(false);
    m_cover->installEventFilter(this);
    AppLoader::Options options;
    options.title = m_tab->agent.title();
    options.message = Loc::tr(TextKeys::loadingReferences);
    options.onCancel = [] { AgentSessionManager::instance().closeRoom(); };
    m_loader = new AppLoader(options, m_cover);
    if (g_troubleHelp.slowLoadHint) {
        // These callbacks are handed to code that may keep them longer than this view lives, so
        // they hold a weak pointer and test it.
        const QPointer<SingleAgentTabWebView> self(this);
        m_slowHint = g_troubleHelp.slowLoadHint(
            m_cover, g_timings.slowHintWaitingMs, g_timings.slowHintActionsMs,
            [self] {
                if (self)
                    self->restartRoom();
            },
            [self] {
                if (self && g_troubleHelp.openSheet)
                    g_troubleHelp.openSheet(self, [self] {
                        if (self)
                            self->restartRoom();
                    });
            });
    }
    // Matches the cover just created. updateCover() compares against this flag and so acts at the
    // first state that needs no cover.
    m_coverShown = true;
    layoutBody();
    return m_body;
}

// Paints the plain body and cover widgets, so neither needs a class of its own; returning true
// ends their paint event here. The resize event is passed on after the layout has run.
bool SingleAgentTabWebView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        layoutBody();
    if (watched == m_body && event->type() == QEvent::Paint) {
        QPainter p(m_body);
        p.fillRect(m_body->rect(), ZQColors::page(isDark()));
        return true;
    }
    if (watched == m_cover && event->type() == QEvent::Paint) {
        QPainter p(m_cover);
        p.fillRect(m_cover->rect(), ZQColors::page(isDark()));
        return true;
    }
    if (watched == m_menuLayer && event->type() == QEvent::MouseButtonPress) {
        onDismissMenu();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SingleAgentTabWebView::layoutBody()
{
    if (!m_body)
        return;
    const QRect all = m_body->rect();
    m_webHost->setGeometry(all);
    m_menuLayer->setGeometry(all);
    m_cover->setGeometry(all);
    m_loader->setGeometry(m_cover->rect());
    if (m_slowHint) {
        // At most 440 wide, with 16 free on each side of a narrow window. A body of 800 gives 440
        // starting at 180, and one of 360 gives 328 starting at 16.
        const int width = std::min(440, std::max(0, all.width() - 32));
        // heightForWidth() gives no positive height for a widget whose height does not depend on
        // its width; the size hint is used then.
        const int height = m_slowHint->heightForWidth(width) > 0 ? m_slowHint->heightForWidth(width)
                                                                  : m_slowHint->sizeHint().height();
        m_slowHint->setGeometry((all.width() - width) / 2, all.height() - 16 - height, width, height);
    }
    if (m_panel)
        m_panel->setGeometry(all);
    // Report button: 16 from the sides and the bottom.
    const int buttonHeight = std::max(44, m_reportButton->sizeHint().height());
    m_reportButton->setGeometry(16, all.height() - 16 - buttonHeight, std::max(0, all.width() - 32), buttonHeight);
    // Daily-limit card: at most 720 wide, 16 from the sides, 12 above the bottom.
    const int cardWidth = std::min(720, std::max(0, all.width() - 32));
    const int cardHeight = m_limitNotice->heightForWidth(cardWidth) > 0 ? m_limitNotice->heightForWidth(cardWidth)
                                                                        : m_limitNotice->sizeHint().height();
    m_limitNotice->setGeometry((all.width() - cardWidth) / 2, all.height() - 12 - cardHeight, cardWidth, cardHeight);
    // Each raise() puts its widget on top, so the later ones cover the earlier: the cover lies
    // above the notice, the notice above the report button. The fade picture and the panel are
    // raised after these and end up above them.
    for (QWidget *top : {m_menuLayer, static_cast<QWidget *>(m_reportButton), m_limitNotice, m_cover})
        top->raise();
    if (m_fade)
        m_fade->setGeometry(all), m_fade->raise();
    if (m_panel)
        m_panel->raise();
}

void SingleAgentTabWebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBody();
}

void SingleAgentTabWebView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ZQColors::page(isDark()));
}

void SingleAgentTabWebView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        onThemeChanged();
}

void SingleAgentTabWebView::rebuild()
{
    // Until the gate has built the body there is nothing to arrange, but listeners still hear that
    // the tab's state has changed.
    if (!m_body) {
        emit displayChanged();
        return;
    }
    const Display shown = display();
    const AgentSessionTab &t = *m_tab;
    // The web page is created here, the first time the tab has something to load, and not in the
    // constructor. Setting the address and calling rebuild() is therefore enough to start a first
    // load.
    if (shown == Display::page)
        ensureWebView();
    const bool page = shown == Display::page;
    m_webHost->setVisible(page);
    m_menuLayer->setVisible(page && t.menuOpen);
    m_reportButton->setText(Loc::tr(TextKeys::reportSend));
    // Offered over Google's sign-in page once that page was recognised as a rejection, because no
    // failure panel is shown in that state.
    m_reportButton->setVisible(page && t.googleRejected && t.googleAuthPage);
    static_cast<LimitNotice *>(m_limitNotice)->setTexts(t.limitResetTime);
    m_limitNotice->setVisible(page && t.sessionReady && !t.googleAuthPage && t.chatLimited);
    m_loader->setTitle(t.agent.title());
    m_loader->setMessage(Loc::tr(TextKeys::loadingReferences));
    updateCover();
    // During a fade the cover widget itself is hidden although m_coverShown is already set, and
    // updateCover() then returns early. A fetch needs the cover at once, so it is shown here.
    if (shown == Display::fetching)
        m_cover->show();
    updatePanel();
    layoutBody();
    emit displayChanged();
}

void SingleAgentTabWebView::updateCover()
{
    const AgentSessionTab &t = *m_tab;
    const Display shown = display();
    // The cover hides a notebook page until it is ready, but it stays off the sign-in page, which
    // the user has to reach.
    const bool wanted = shown == Display::fetching || (shown == Display::page && !t.sessionReady && !t.googleAuthPage);
    if (wanted == m_coverShown)
        return;
    m_coverShown = wanted;
    // The fade is kept for a visible view whose page is shown; in the other cases the cover
    // switches at once.
    const bool fade = g_timings.coverFadeMs > 0 && isVisible() && shown == Display::page && m_body->width() > 0;
    if (!fade) {
        m_cover->setVisible(wanted);
        return;
    }
    // A fade still running in the other direction is dropped, and the new one starts from its own
    // full or empty opacity.
    delete m_fade;
    const QPixmap picture = m_cover->grab();
    // The picture is taken before the cover is hidden. In both directions it stands in for the
    // cover during the fade, so the real widget stays hidden until the end.
    m_cover->setVisible(false);
    const QPointer<QWidget> cover(m_cover);
    auto *overlay = new FadeOverlay(picture, wanted, g_timings.coverFadeMs, m_body, [this, cover, wanted] {
        m_fade = nullptr;
        // The state may have changed again during the fade; only a fade that still matches it may
        // set the cover.
        if (cover && wanted == m_coverShown)
            cover->setVisible(wanted);
    });
    m_fade = overlay;
    overlay->setGeometry(m_body->rect());
    overlay->show();
    overlay->raise();
}

void SingleAgentTabWebView::updatePanel()
{
    const Display shown = display();
    const AgentSessionTab &t = *m_tab;
    if (shown == Display::fetching || shown == Display::page) {
        if (m_panel) {
            // Hidden at once but deleted later, because a button of the panel itself can lead
            // here: retry() runs fetchUrl(), which calls rebuild().
            m_panel->hide();
            m_panel->deleteLater();
            m_panel = nullptr;
            m_panelKey.clear();
        }
        return;
    }
    // The panel's callbacks test this pointer, as the view may be gone when one of them runs.
    const QPointer<SingleAgentTabWebView> self(this);
    AppErrorState::Fields f;
    f.onTertiary = [] { AgentSessionManager::instance().closeRoom(); };
    f.tertiaryLabel = Loc::tr(TextKeys::back);
    f.onSecondary = [self] {
        if (self)
            self->sendRoomReport();
    };
    f.secondaryLabel = Loc::tr(TextKeys::reportSend);
    const auto handOff = [self] {
        if (self)
            self->handOffToGoogleSignIn();
    };
    switch (shown) {
    case Display::sameAccount: {
        const QString email = userEmail();
        f.title = Loc::tr(TextKeys::roomSameAccountTitle);
        f.message = email.isEmpty() ? Loc::tr(TextKeys::roomSameAccountBodyPlain)
                                    : Loc::tr(TextKeys::roomSameAccountBody, {Loc::ltr(email)});
        f.icon = QStringLiteral("link_rounded");
        f.onAction = handOff;
        f.actionLabel = Loc::tr(TextKeys::roomLoginNow);
        f.actionIcon = QStringLiteral("login_rounded");
        break;
    }
    case Display::loadFailure:
        f.title = Loc::tr(TextKeys::roomLoadFailTitle);
        // An empty error text selects the general one, so the panel always has a message.
        f.message = t.errorMessage && !t.errorMessage->isEmpty() ? *t.errorMessage : Loc::tr(TextKeys::roomLoadFailBody);
        f.icon = QStringLiteral("public_off_outlined");
        f.onAction = [self] {
            if (self)
                self->retry();
        };
        f.actionLabel = Loc::tr(TextKeys::tryAgain);
        f.actionIcon = QStringLiteral("refresh_rounded");
        f.steps = troubleSteps();
        break;
    default:
        f.title = Loc::tr(TextKeys::roomPermissionTitle);
        f.message = Loc::tr(TextKeys::roomPermissionBody);
        f.icon = QStringLiteral("account_circle");
        f.onAction = handOff;
        f.actionLabel = Loc::tr(TextKeys::switchGoogleAccount);
        f.actionIcon = QStringLiteral("switch_account_outlined");
        break;
    }
    // rebuild() runs for many small changes. While the kind of panel and its texts stay the same,
    // the existing panel is kept and not replaced under the user's pointer.
    const QString key = QString::number(int(shown)) + QLatin1Char('\n') + f.title + QLatin1Char('\n') + f.message
        + QLatin1Char('\n') + f.steps.join(QLatin1Char('\n'));
    if (m_panel && key == m_panelKey)
        return;
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panelKey = key;
    m_panel = new AppErrorState(std::move(f), m_body);
    m_panel->setObjectName(QStringLiteral("agentTabFailurePanel"));
    m_panel->setGeometry(m_body->rect());
    m_panel->show();
    m_panel->raise();
}

// ---------------------------------------------------------------- web view

void SingleAgentTabWebView::ensureWebView()
{
    if (!m_tab->controller) {
        // Without an address there is nothing to load, and a keep-alive that has been released
        // must not receive a new page.
        if (!m_tab->notebookUrl || m_tab->keepAlive.isReleased())
            return;
        std::unique_ptr<PageController> page = DesktopWebViewRuntime::createPage(m_webHost);
        if (!page)
            return;
        PageController *controller = page.get();
        // Ownership passes to the tab's keep-alive, so the page can outlive this view. The raw
        // pointer was taken before the move, which empties the unique pointer.
        m_tab->keepAlive.hold(std::move(page));
        m_tab->controller = controller;
        const bool dark = isDark();
        PageSettings settings;
        settings.userAgent = QString::fromLatin1(kUserAgent);
        settings.scriptsCanOpenWindows = true;
        settings.mediaNeedsUserGesture = false;
        settings.darkRendering = dark;
        settings.zoomFactor = 1.0;
        controller->applySettings(settings);
        // Added before load(), since a script that runs at document creation has to be registered
        // before the first document exists.
        controller->addUserScript(PageScripts::buildCloakScript(dark));
        adoptController(controller);
        // Created: the handlers are in place, then the page starts loading.
        if (!m_tab->sessionReady)
            startReadinessCheck();
        controller->load(QUrl(*m_tab->notebookUrl));
        return;
    }
    // A tab that comes with a page already open is only connected to this view; its document is
    // not loaded again.
    if (m_adopted != m_tab->controller)
        adoptController(m_tab->controller);
}

void SingleAgentTabWebView::adoptController(PageController *controller)
{
    m_adopted = controller;
    if (QWidget *view = controller->view()) {
        view->setParent(m_webHost);
        m_webHost->layout()->addWidget(view);
        view->show();
    }
    // The policy stays with the page when this view goes; only the memory of
    // what it cancelled belongs to the view.
    const QPointer<SingleAgentTabWebView> self(this);
    // When the view has gone, the fallback still applies the navigation policy, but it opens
    // nothing outside and remembers no cancelled address.
    controller->setNavigationDecider([self](const NavigationRequest &request) {
        if (self)
            return self->decideNavigation(request);
        return NotebookNavigation::navigation(request.url, request.mainFrame) == NotebookNavigation::Decision::allow;
    });
    connect(controller, &PageController::loadStarted, this, &SingleAgentTabWebView::onLoadStarted);
    connect(controller, &PageController::loadProgress, this, [this](int p) { onLoadProgress(p); });
    connect(controller, &PageController::loadFinished, this, [this](const QUrl &url, bool) { onLoadFinished(url); });
    connect(controller, &PageController::urlChanged, this, &SingleAgentTabWebView::onUrlChanged);
    connect(controller, &PageController::loadFailed, this, &SingleAgentTabWebView::onLoadFailed);
    connect(controller, &PageController::httpError, this, &SingleAgentTabWebView::onHttpError);
    connect(controller, &PageController::newWindowRequested, this, &SingleAgentTabWebView::onNewWindow);
    connect(controller, &PageController::renderProcessGone, this, &SingleAgentTabWebView::onRenderProcessGone);
    connect(controller, &PageController::consoleMessage, this,
            [this](int level, const QString &message, int, const QString &) { onConsoleMessage(level, message); });

    // The previous bridge goes before the new one attaches, so its events do not arrive beside the
    // new ones.
    delete m_bridge;
    m_bridge = new PageBridge(controller, this);
    m_bridge->setEvaluationLimit(g_timings.evaluationLimitMs);
    m_bridge->attach();
    connect(m_bridge, &PageBridge::answerCopied, this, &SingleAgentTabWebView::onAnswerCopied);
    connect(m_bridge, &PageBridge::copyFailed, this, [this] { AppSnackBar::error(this, AppCopy::copyFailed()); });
    connect(m_bridge, &PageBridge::chatLimitReported, this, &SingleAgentTabWebView::onChatLimit);
    connect(m_bridge, &PageBridge::answerStarted, this, [this] {
        m_tab->isGenerating = true;
        rebuild();
    });
    // An empty final text ends the generating state but leaves the mirrored messages as they are.
    connect(m_bridge, &PageBridge::answerFinished, this, [this](const QString &text) {
        m_tab->isGenerating = false;
        if (!text.isEmpty())
            PageBridge::mirrorAnswer(m_tab->messages, text, QDateTime::currentDateTime());
        rebuild();
    });
    connect(m_bridge, &PageBridge::answerGrew, this, [this](const QString &text) {
        m_tab->isGenerating = true;
        PageBridge::mirrorAnswer(m_tab->messages, text, QDateTime::currentDateTime());
        rebuild();
    });
    connect(m_bridge, &PageBridge::dismissMenuRequested, this, &SingleAgentTabWebView::onDismissMenu);
    m_bridge->setStopConfirmation([this] { return confirmStop(); });
}

bool SingleAgentTabWebView::decideNavigation(const NavigationRequest &request)
{
    const QUrl &url = request.url;
    const bool mainFrame = request.mainFrame;
    const NotebookNavigation::Decision decision = NotebookNavigation::navigation(url, mainFrame);
    // Opening the address outside does not let it load here as well: the decision is not allow, so
    // the test below still refuses it.
    if (decision == NotebookNavigation::Decision::openExternally)
        NotebookNavigation::openForUser(m_tab->controller, url, request.userInitiated);
    if (decision != NotebookNavigation::Decision::allow) {
        // Only refused main-frame addresses are remembered. onLoadStarted() and onLoadFailed()
        // look them up to ignore the events such a refused load may still cause.
        if (mainFrame)
            m_cancelledByPolicy.insert(url.toString());
        return false;
    }
    // leaveGoogleAuthPage() returns true only when the sign-in state really ends, so the readiness
    // check restarts once on the way back and not at every notebook navigation.
    if (mainFrame && NotebookNavigation::allowed(url) && leaveGoogleAuthPage(true))
        startReadinessCheck();
    return true;
}

void SingleAgentTabWebView::onNewWindow(const QUrl &url, bool userInitiated)
{
    // No second window is created here: the address replaces the current page, goes to the user's
    // browser, or is dropped.
    switch (NotebookNavigation::tabNewWindow(url)) {
    case NotebookNavigation::WindowAction::loadHere:
        if (m_tab->controller)
            m_tab->controller->load(url);
        break;
    case NotebookNavigation::WindowAction::openExternally:
        NotebookNavigation::openForUser(m_tab->controller, url, userInitiated);
        break;
    case NotebookNavigation::WindowAction::ignore:
        break;
    }
}

namespace {
// A page's message is its own text: addresses of other people, often
// percent-encoded in a query ("%40", "%2540" inside a continue address), are
// decoded first so that the log's masking finds them.
QString maskedPageText(const QString &message)
{
    QString text = message;
    // %2540 becomes %40 in the first round and @ in the second, and the third finds nothing more
    // to decode and stops. The fixed number of rounds bounds the work on a deeply nested text.
    for (int round = 0; round < 3; ++round) {
        const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
        if (decoded == text)
            break;
        text = decoded;
    }
    return TelemetryService::sanitizeData(text);
}
} // namespace

void SingleAgentTabWebView::onConsoleMessage(int level, const QString &message)
{
    // Only messages of level 2 are logged; the others are dropped.
    if (level == 2)
        qDebug().noquote() << "[Zarqelin WebView JS Error]" << maskedPageText(message);
}

// -------------------------------------------------------------- page events

void SingleAgentTabWebView::onLoadStarted(const QUrl &url)
{
    // A navigation our policy stopped never leaves the page it came from.
    if (m_cancelledByPolicy.contains(url.toString()))
        return;
    AgentSessionTab &t = *m_tab;
    // A new document has none of the injected scripts, so onLoadProgress() must be free to inject
    // them again.
    t.scriptsInjected = false;
    // The limit notice was reported by the previous document and does not carry over to this one.
    if (t.chatLimited || t.limitResetTime) {
        t.chatLimited = false;
        t.limitResetTime.reset();
        rebuild();
    }
    m_loadStartedAt = nowMs();
    m_lastProgressAt = nowMs();
    m_lastProgress = -1;
    const bool present = url.isValid() && !url.isEmpty();
    if (present) {
        if (NotebookNavigation::allowed(url)) {
            // The notebook came back before the delayed switch to the sign-in display, so that
            // switch is called off.
            m_signInTimer->stop();
            leaveGoogleAuthPage(true);
        } else if (NotebookNavigation::isInteractiveGoogleSignIn(url)) {
            // Returns without starting the readiness check, as a sign-in page will not show the
            // notebook's input.
            if (!t.googleAuthPage)
                scheduleGoogleSignIn();
            return;
        } else if (NotebookNavigation::isNotebookHost(url) && NotebookNavigation::authentication(url)) {
            if (!t.isLoading) {
                t.googleAuthPage = false;
                t.isLoading = true;
                rebuild();
            }
            return;
        }
    }
    // While the sign-in page is shown, moving between its own pages must not mark the tab as
    // loading a notebook.
    if (t.googleAuthPage && present && !NotebookNavigation::allowed(url))
        return;
    const QString host = present ? url.host().toLower() : QString();
    const bool signInHost =
        NotebookNavigation::isAccountsHost(host) || host == BuildConfig::instance().consentHost.toLower();
    // Reaching an account or consent host means the notebook is no longer on screen, so a session
    // that was ready stops counting as ready.
    if (signInHost)
        t.sessionReady = false;
    if (!t.sessionReady && !t.isLoading && !signInHost) {
        t.isLoading = true;
        rebuild();
    }
    if (!t.sessionReady)
        startReadinessCheck();
}

QCoro::Task<void> SingleAgentTabWebView::onLoadProgress(int percent)
{
    QPointer<SingleAgentTabWebView> self(this);
    QPointer<PageController> controller = m_tab->controller;
    if (!controller)
        co_return;
    const QUrl current = controller->url();
    const bool notebook = NotebookNavigation::allowed(current);
    // Outside the notebook only 1 to 99 percent count as progress, so a finished load of a foreign
    // page does not by itself extend the time allowed.
    if (!notebook) {
        if (percent > 0 && percent < 100)
            markWebLoadProgress(percent);
        co_return;
    }
    markWebLoadProgress(percent);
    leaveGoogleAuthPage(false);
    if (percent > kScriptsAfterProgress && !m_tab->scriptsInjected && m_bridge) {
        // Set before the wait, because further progress signals arrive meanwhile and would start a
        // second injection.
        m_tab->scriptsInjected = true;
        const TabPtr tab = m_tab;
        const bool ok = co_await m_bridge->ensureInjectedScripts(isDark());
        if (!self || tab != m_tab)
            co_return;
        // The flag is cleared so that a later progress signal can try again, and the time stamp is
        // renewed so that the failed attempt does not bring the time-out closer.
        if (!ok) {
            m_tab->scriptsInjected = false;
            m_lastProgressAt = nowMs();
        }
    }
}

void SingleAgentTabWebView::markWebLoadProgress(std::optional<int> percent)
{
    // The stamp matters only to the load time-out, which applies neither to a ready session nor to
    // the sign-in page. A call without a percentage renews it, as onLoadFinished() does; a second
    // 100 is ignored, while a second 60 counts.
    if (m_tab->sessionReady || m_tab->googleAuthPage)
        return;
    if (percent) {
        // 0 % is no progress, and a repeated 100 % is the same progress.
        if (*percent < 1 || (*percent == m_lastProgress && *percent >= 100))
            return;
        m_lastProgress = *percent;
    }
    m_lastProgressAt = nowMs();
}

QCoro::Task<void> SingleAgentTabWebView::onLoadFinished(QUrl url)
{
    QPointer<SingleAgentTabWebView> self(this);
    const TabPtr tab = m_tab;
    QPointer<PageController> controller = tab->controller;
    // Whatever our policy cancelled has been reported by now.
    m_cancelledByPolicy.clear();
    if (!url.isValid() || url.isEmpty() || !controller)
        co_return;
    // Not awaited: it looks at the finished page and updates the rejection flag while the rest of
    // this method goes on.
    syncGoogleRejection(url);
    const BuildConfig &hosts = BuildConfig::instance();
    const QString host = url.host().toLower();
    if (NotebookNavigation::isAccountsHost(host) || host == hosts.videoAccountsHost.toLower()
        || host == hosts.consentHost.toLower()) {
        const QString path = url.path().toLower();
        const bool signInPath = path.contains(QLatin1String("/signin")) || path.contains(QLatin1String("/identifier"))
            || path.contains(QLatin1String("/challenge")) || path.contains(QLatin1String("/accountchooser"));
        // On the consent host any path counts as sign-in; on the other account hosts only the
        // listed path pieces do. The remaining pages there are left alone.
        if ((signInPath || host == hosts.consentHost.toLower()) && !tab->googleAuthPage)
            enterGoogleSignIn();
        co_return;
    }
    if (NotebookNavigation::isNotebookHost(url) && NotebookNavigation::authentication(url)) {
        // The notebook's own sign-in address is replaced by Google's login address, built from the
        // user's email and the notebook address.
        controller->load(QUrl(NotebookNavigation::directGoogleLoginUrl(userEmail(), tab->notebookUrl.value_or(QString()))));
        co_return;
    }
    if (!NotebookNavigation::allowed(url))
        co_return;
    const QString path = url.path().trimmed();
    if (!tab->sessionReady && (path.isEmpty() || path == QLatin1String("/"))) {
        // The root of the host is not a notebook, so the session is questioned first. Only a
        // definite no leads to the login page; an unknown answer goes on as usual.
        auto hasLive = services().hasLiveSession;
        const std::optional<bool> live = co_await hasLive(controller);
        if (!self || tab != m_tab)
            co_return;
        if (live && !*live) {
            if (controller)
                controller->load(
                    QUrl(NotebookNavigation::directGoogleLoginUrl(userEmail(), tab->notebookUrl.value_or(QString()))));
            co_return;
        }
    }
    m_signInTimer->stop();
    leaveGoogleAuthPage(false);
    markWebLoadProgress();
    if (!m_bridge)
        co_return;
    QPointer<PageBridge> bridge = m_bridge;
    // The order matters: scripts first, then the tab's font scale, then the question about refused
    // access. The view, bridge or tab may have changed during each wait, so they are tested again
    // before the next step.
    co_await bridge->ensureInjectedScripts(isDark());
    if (!self || !bridge || tab != m_tab)
        co_return;
    co_await bridge->applyFontScaleAwaited(tab->fontScale);
    if (!self || !bridge || tab != m_tab)
        co_return;
    const bool denied = co_await bridge->accessDenied();
    if (!self || tab != m_tab)
        co_return;
    if (denied)
        handleAccessDenied();
}

void SingleAgentTabWebView::onUrlChanged(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return;
    AgentSessionTab &t = *m_tab;
    if (NotebookNavigation::allowed(url)) {
        m_signInTimer->stop();
        leaveGoogleAuthPage(false);
        const QString email = AuthService().cachedCurrentUser() ? AuthService().cachedCurrentUser()->email() : QString();
        if (!email.trimmed().isEmpty())
            zq::runDetached(AuthService::rememberWebSessionOwner(email));
        // A running check is left alone, because starting it again would reset its count of ready
        // answers and its poll interval.
        if (!t.sessionReady && !m_readinessTimer->isActive())
            startReadinessCheck();
    } else if (NotebookNavigation::isInteractiveGoogleSignIn(url) && !t.googleAuthPage) {
        scheduleGoogleSignIn();
    }
}

void SingleAgentTabWebView::onHttpError(const QUrl &url, int status)
{
    if (!NotebookNavigation::allowed(url))
        return;
    // Refused access goes to the retry path, which fetches the address again before it gives up.
    // Other statuses from 400 up end the load at once with the number in the message.
    if (status == 403) {
        handleAccessDenied();
        return;
    }
    if (status <= 399)
        return;
    const QString code = QStringLiteral("http-") + QString::number(status);
    AuthFailureReporter::reportOnce(code, QStringLiteral("room-load"));
    setFailure(QStringLiteral("web-document"), code, std::nullopt, url.scheme());
    stopReadinessTimers();
    AgentSessionTab &t = *m_tab;
    t.isLoading = false;
    t.sessionReady = false;
    t.timeout = false;
    t.errorMessage = Loc::tr(TextKeys::roomHttpFailure, {QString::number(status)});
    rebuild();
    emit failed();
}

void SingleAgentTabWebView::onLoadFailed(const PageLoadError &error)
{
    if (m_tab->googleAuthPage)
        return;
    // The description serves as a second sign of an aborted load beside the cancelled flag. The
    // set of refused addresses is asked last, and its remove() both tests for the entry and drops
    // it.
    const QString description = error.description.toLower();
    // Aborted loads, ours included (a new load, or the navigation policy).
    if (error.cancelled || description.contains(QLatin1String("interrupted"))
        || description.contains(QLatin1String("cancel")) || m_cancelledByPolicy.remove(error.url.toString()))
        return;
    failedLoad(error);
}

void SingleAgentTabWebView::failedLoad(const PageLoadError &error)
{
    qDebug().noquote() << "[Zarqelin] Main-document load failed:" << error.code << error.domain;
    const TabPtr tab = m_tab;
    const QUrl current = tab->controller ? tab->controller->url() : QUrl();
    if (tab->sessionReady && NotebookNavigation::allowed(current) && current.toString() != error.url.toString())
        return; // a failed side load does not break a usable page
    const QString code = loadErrorCode(error.code);
    AuthFailureReporter::reportOnce(code, QStringLiteral("room-load"));
    // Recorded before rebuild() and failed(), so the failure is complete by the time the panel and
    // the listeners react.
    setFailure(QStringLiteral("web-document"), code, std::nullopt, error.url.scheme());
    m_readinessTimer->stop();
    tab->isLoading = false;
    tab->sessionReady = false;
    tab->timeout = true;
    tab->errorMessage = Loc::tr(TextKeys::roomLoadFailBody);
    rebuild();
    emit failed();
}

void SingleAgentTabWebView::onRenderProcessGone(bool crashed, int)
{
    qDebug().noquote() << "[Zarqelin] WebView render process gone (didCrash:" << crashed << ")";
    // Qt WebEngine has this one event where a macOS web view reports its
    // content process ending: that loss is counted as well.
    qDebug().noquote() << "[Zarqelin] WebKit content process terminated";
    AuthFailureReporter::reportOnce(QString::fromLatin1(kProcessLostCode), QStringLiteral("room-load"));
    // Lets checkReady() and completeReady() notice that the page died during one of their waits,
    // even when a new document has already taken its place.
    ++m_pageLosses;
    // Each reload restarts the load clock, so only the count ends a page
    // whose process dies at every load.
    if (m_processLosses.note(nowMs(), g_timings.processLossWindowMs) >= kProcessLossLimit) {
        failDeadPage();
        return;
    }
    recoverDeadPage();
}

QCoro::Task<void> SingleAgentTabWebView::syncGoogleRejection(QUrl url)
{
    QPointer<SingleAgentTabWebView> self(this);
    const TabPtr tab = m_tab;
    QPointer<PageController> controller = tab->controller;
    if (!controller)
        co_return;
    const bool rejected = co_await GoogleConnectionNavigation::isGoogleRejectionPage(controller, url);
    if (!self || tab != m_tab)
        co_return;
    if (rejected)
        AuthFailureReporter::reportOnce(QStringLiteral("google-rejected"), QStringLiteral("room-load"));
    // Rebuilds only on a change. Together with googleAuthPage this flag decides whether the report
    // button is shown.
    if (rejected != tab->googleRejected) {
        tab->googleRejected = rejected;
        rebuild();
    }
}

void SingleAgentTabWebView::scheduleGoogleSignIn()
{
    // A timer that is already running is not started again, so a chain of sign-in addresses cannot
    // keep postponing the switch. A quick return to the notebook stops the timer in the load
    // handlers.
    if (m_tab->googleAuthPage || m_signInTimer->isActive())
        return;
    m_signInTimer->start(g_timings.signInSwitchMs);
}

void SingleAgentTabWebView::enterGoogleSignIn()
{
    m_signInTimer->stop();
    PersistentGoogleSession::instance().dropLiveVerdict();
    m_inputRecoveryTimer->stop();
    resetLoadingClock();
    AgentSessionTab &t = *m_tab;
    t.isLoading = false;
    t.sessionReady = false;
    t.googleAuthPage = true;
    // With the error cleared, displayOf() gives the page itself, so the user can sign in there.
    // With an error text left, the same-account panel would cover it.
    t.errorMessage.reset();
    t.failure.reset();
    breadcrumb(QStringLiteral("google_session_required"), QStringLiteral("auth"));
    rebuild();
}

bool SingleAgentTabWebView::leaveGoogleAuthPage(bool loading)
{
    AgentSessionTab &t = *m_tab;
    // The return value tells whether anything changed, and decideNavigation() restarts the
    // readiness check only then. With loading set, the tab also counts as loading again.
    if (!t.googleAuthPage)
        return false;
    t.googleAuthPage = false;
    if (loading)
        t.isLoading = true;
    t.errorMessage.reset();
    rebuild();
    return true;
}

// ---------------------------------------------------------------- readiness

bool SingleAgentTabWebView::readinessPolling() const { return m_readinessTimer->isActive(); }
bool SingleAgentTabWebView::inputRecoveryScheduled() const { return m_inputRecoveryTimer->isActive(); }
bool SingleAgentTabWebView::signInScheduled() const { return m_signInTimer->isActive(); }

void SingleAgentTabWebView::stopReadinessTimers()
{
    m_readinessTimer->stop();
    m_inputRecoveryTimer->stop();
}

void SingleAgentTabWebView::startReadinessCheck()
{
    // Both timers stop first, so a tab in an error, fetch or sign-in state leaves here without any
    // polling.
    stopReadinessTimers();
    const AgentSessionTab &t = *m_tab;
    if (t.errorMessage || t.isFetchingUrl || t.googleAuthPage)
        return;
    // A start time that is already set is kept. Calling this repeatedly therefore does not extend
    // the time-out; a caller that wants a new period resets the clock first.
    if (!m_loadStartedAt)
        m_loadStartedAt = nowMs();
    m_readyHits = 0;
    m_readinessTimer->start(g_timings.readinessPollMs);
    m_inputRecoveryTimer->start(g_timings.inputRecoveryMs);
}

QCoro::Task<void> SingleAgentTabWebView::checkReady()
{
    // Each condition makes this tick do nothing and leaves the timer running. The flag keeps a
    // slow probe from overlapping with the next tick.
    if (m_checkInFlight || !m_tab->controller || !AgentSessionManager::instance().roomOpen() || !m_active || !m_bridge)
        co_return;
    m_checkInFlight = true;
    QPointer<SingleAgentTabWebView> self(this);
    const TabPtr tab = m_tab;
    // Clears the flag on every way out of the coroutine, exceptions included. The weak pointer
    // covers the case that the view is destroyed during a wait.
    struct InFlight {
        QPointer<SingleAgentTabWebView> view;
        ~InFlight()
        {
            if (view)
                view->m_checkInFlight = false;
        }
    } inFlight{self};
    QPointer<PageBridge> bridge = m_bridge;

    const QUrl address = tab->controller ? tab->controller->url() : QUrl();
    const bool notebook = NotebookNavigation::allowed(address);
    if (notebook) {
        leaveGoogleAuthPage(true);
    } else if (NotebookNavigation::isInteractiveGoogleSignIn(address)) {
        // Time spent signing in is the user's, not the page's, so it does not count towards the
        // load time-out.
        resetLoadingClock();
        if (!tab->googleAuthPage)
            scheduleGoogleSignIn();
        co_return;
    }
    if (tab->googleAuthPage) {
        resetLoadingClock();
        co_return;
    }

    // Time-out.
    if (!m_loadStartedAt)
        m_loadStartedAt = nowMs();
    const qint64 now = nowMs();
    // Whole seconds, rounded down: 29,900 ms count as 29.
    const int elapsed = int((now - *m_loadStartedAt) / 1000);
    const std::optional<int> sinceProgress =
        m_lastProgressAt ? std::optional<int>(int((now - *m_lastProgressAt) / 1000)) : std::nullopt;
    // The timers stop before the failure is recorded, so no further tick can report the same
    // time-out again. The error text is what brings up the load-failure panel.
    if (shouldTimeoutRoomLoad(elapsed, sinceProgress)) {
        stopReadinessTimers();
        resetLoadingClock();
        tab->isLoading = false;
        tab->sessionReady = false;
        tab->timeout = true;
        setFailure(QStringLiteral("composer-ready"), QStringLiteral("not-ready-timeout"));
        tab->errorMessage = Loc::tr(TextKeys::roomNotReadyBody);
        AuthFailureReporter::reportOnce(QStringLiteral("not-ready-timeout"), QStringLiteral("room-load"));
        rebuild();
        emit failed();
        co_return;
    }
    if (!notebook)
        co_return;

    // Remembered before the probe. If the process is lost while the answer is on its way, the
    // count differs and the answer of the dead page is dropped.
    const int losses = m_pageLosses;
    const std::optional<QString> answer = co_await bridge->probe();
    if (!self || !bridge || tab != m_tab || !answer || losses != m_pageLosses)
        co_return;
    // The document lost its scripts or never had them. They are injected again, and the next tick
    // asks once more.
    if (*answer == QLatin1String("missing")) {
        co_await bridge->ensureInjectedScripts(isDark());
        co_return;
    }
    if (*answer == QLatin1String("denied")) {
        handleAccessDenied();
        co_return;
    }
    if (*answer == QLatin1String("ready"))
        ++m_readyHits;
    else
        m_readyHits = 0;
    const qint64 sinceStart = m_loadStartedAt ? nowMs() - *m_loadStartedAt : 0;
    // Normally two ready answers in a row are needed, and any other probe answer sets the count
    // back to zero. One is enough when the load has already lasted kReadyAfterMs, so a slow page
    // does not wait another poll.
    if (m_readyHits >= 2 || (m_readyHits >= 1 && sinceStart >= kReadyAfterMs))
        co_await completeReady();
}

QCoro::Task<void> SingleAgentTabWebView::completeReady()
{
    QPointer<SingleAgentTabWebView> self(this);
    const TabPtr tab = m_tab;
    QPointer<PageBridge> bridge = m_bridge;
    const int losses = m_pageLosses;
    // Stopped before the first wait, so neither another probe nor the input recovery interferes
    // while the session is being completed.
    stopReadinessTimers();
    resetLoadingClock();
    const double scale = tab->fontScale;
    // Activation comes before the font scale, and a failed activation skips the scale. The tab
    // still becomes ready in that case.
    const bool activated = co_await bridge->activateController();
    if (activated && self && bridge)
        co_await bridge->applyFontScaleAwaited(scale);
    if (!self || tab != m_tab)
        co_return;
    // Storing the flag is a side task: a store that cannot be opened or written must not keep the
    // room from becoming ready.
    try {
        PreferencesStore *store = co_await Preferences::obtain();
        if (store)
            co_await store->setBool(QString::fromLatin1(PersistentGoogleSession::kReadyKey), true);
    } catch (...) {
    }
    if (!self || tab != m_tab)
        co_return;
    const QString owner = userEmail();
    co_await AuthService::rememberWebSessionOwner(owner);
    if (!self || tab != m_tab)
        co_return;
    // The page died meanwhile: it reloads, or shows why it cannot.
    if (losses != m_pageLosses)
        co_return;
    m_accessRetries = 0;
    tab->isLoading = false;
    tab->sessionReady = true;
    tab->permissionError = false;
    tab->errorMessage.reset();
    tab->timeout = false;
    tab->failure.reset();
    rebuild();
    // The room may have been closed during the waits above. The page is then paused straight away,
    // since the earlier pause may have come before it was activated.
    if (!AgentSessionManager::instance().roomOpen())
        evaluateQuietly(PageScripts::pauseScript());
    emit ready();
    // Not awaited: the tab is usable already, and the history fills in when it arrives.
    syncInitialHistory();
}

QCoro::Task<void> SingleAgentTabWebView::recoverMissingInput()
{
    QPointer<SingleAgentTabWebView> self(this);
    QPointer<PageBridge> bridge = m_bridge;
    if (!m_tab->controller || !bridge || !NotebookNavigation::allowed(m_tab->controller->url()))
        co_return;
    // Runs at each tick of the recovery timer until readiness or a failure stops it. A page whose
    // input is not ready gets the main script installed again.
    const bool ready = co_await bridge->inputReady();
    if (!self || !bridge || ready)
        co_return;
    co_await bridge->reinstallMainScript();
}

void SingleAgentTabWebView::recoverDeadPage()
{
    AgentSessionTab &t = *m_tab;
    t.isLoading = true;
    t.sessionReady = false;
    t.chatLimited = false;
    t.limitResetTime.reset();
    // Puts the cover back before the reload starts, so the dead page is not left on view.
    rebuild();
    if (t.controller)
        t.controller->reload();
    // The reset has to come before startReadinessCheck(), which keeps an existing start time; the
    // reloaded page then gets the full time.
    resetLoadingClock();
    startReadinessCheck();
}

void SingleAgentTabWebView::failDeadPage()
{
    AgentSessionTab &t = *m_tab;
    qDebug().noquote() << "[Zarqelin] Web process lost" << m_processLosses.size() << "times within"
                       << g_timings.processLossWindowMs / 1000 << "s: no more reloads";
    const QUrl current = t.controller ? t.controller->url() : QUrl();
    // A page that lost its process may have no address left; the tab's notebook address then
    // supplies the scheme for the failure record.
    const QUrl page = current.isEmpty() ? QUrl(t.notebookUrl.value_or(QString())) : current;
    setFailure(QStringLiteral("web-document"), QString::fromLatin1(kProcessLostCode), std::nullopt,
               page.scheme().isEmpty() ? std::nullopt : std::optional<QString>(page.scheme()));
    stopReadinessTimers();
    m_signInTimer->stop();
    resetLoadingClock();
    t.isLoading = false;
    t.sessionReady = false;
    t.googleAuthPage = false; // else the panel would be the same-account one
    t.permissionError = false;
    t.timeout = true;
    t.errorMessage = Loc::tr(TextKeys::roomLoadFailBody);
    rebuild();
    emit failed();
}

void SingleAgentTabWebView::handleAccessDenied()
{
    AgentSessionTab &t = *m_tab;
    // Each refusal uses up one retry, and the cover stays up meanwhile. When the retries are
    // spent, the permission panel appears; completeReady(), retry() and a verified sign-in set the
    // count back to zero.
    if (m_accessRetries < kMaxAccessRetries) {
        ++m_accessRetries;
        stopReadinessTimers();
        t.sessionReady = false;
        t.isLoading = true;
        rebuild();
        // A later refusal or a change of tab raises the counter, and the timer started for the
        // earlier one then does nothing.
        const int generation = ++m_accessGeneration;
        const QPointer<SingleAgentTabWebView> self(this);
        QTimer::singleShot(g_timings.accessRetryDelayMs, this, [self, generation] {
            if (self && generation == self->m_accessGeneration)
                self->accessDeniedRetry();
        });
        return;
    }
    stopReadinessTimers();
    resetLoadingClock();
    t.isLoading = false;
    t.sessionReady = false;
    t.permissionError = true;
    t.timeout = false;
    setFailure(QStringLiteral("room-load"), QStringLiteral("google-permission"));
    t.errorMessage = Loc::tr(TextKeys::roomGooglePermissionDetail);
    AuthFailureReporter::reportOnce(QStringLiteral("google-permission"), QStringLiteral("room-load"));
    rebuild();
    emit failed();
}

QCoro::Task<void> SingleAgentTabWebView::accessDeniedRetry()
{
    QPointer<SingleAgentTabWebView> self(this);
    const TabPtr tab = m_tab;
    const QString email = sessionEmail();
    std::optional<QString> address;
    std::optional<AgentAccessException> accessError;
    try {
        auto fetch = services().fetchAgentUrl;
        const std::optional<UserModel> user = AuthService().cachedCurrentUser();
        // The forced fetch asks for a fresh address. No update callback is passed, so this retry
        // has just the one answer to deal with.
        QString fetched = co_await fetch(tab->agent.agentId, user, true, AgentService::UrlUpdated());
        address = fetched;
    } catch (const AgentAccessException &e) {
        accessError = e;
    } catch (...) {
    }
    if (!self || tab != m_tab)
        co_return;
    if (address && !address->isEmpty()) {
        const QString pinned = email.isEmpty() ? *address : NativeAgentLauncher::appendAuthUser(*address, email);
        // Compared after the account was added, because the stored address carries it too; the
        // bare address would look new each time.
        if (pinned != tab->notebookUrl.value_or(QString())) {
            tab->notebookUrl = pinned;
            resetLoadingClock();
            if (tab->controller)
                tab->controller->load(QUrl(pinned));
            startReadinessCheck();
            co_return;
        }
    }
    if (accessError && accessError->reason() == QLatin1String(AgentAccessException::kReasonProvisioning)) {
        // While access is still being set up, handleAccessDenied() counts and schedules another
        // try within its own limit. Past this count the tab stops with the preparing message and
        // not as a permission error.
        if (m_accessRetries > 4) {
            stopReadinessTimers();
            resetLoadingClock();
            tab->isLoading = false;
            tab->sessionReady = false;
            tab->permissionError = false;
            tab->timeout = false;
            setFailure(QStringLiteral("agent-url"), accessError->code(), accessError->reason());
            tab->errorMessage = Loc::tr(TextKeys::roomPreparing);
            rebuild();
            emit failed();
        } else {
            handleAccessDenied();
        }
        co_return;
    }
    // The address is unchanged or could not be fetched for another reason, so the same page is
    // loaded once more and checked again.
    if (tab->controller)
        tab->controller->reload();
    startReadinessCheck();
}

QCoro::Task<void> SingleAgentTabWebView::syncInitialHistory()
{
    QPointer<SingleAgentTabWebView> self(this);
    QPointer<PageBridge> bridge = m_bridge;
    const TabPtr tab = m_tab;
    if (!bridge || !tab->controller)
        co_return;
    const QList<VelmoraChatMessage> history = co_await bridge->conversationHistory();
    // An empty history leaves the tab's messages as they are; a history that was read replaces
    // them as a whole.
    if (!self || tab != m_tab || history.isEmpty())
        co_return;
    tab->messages = history;
    rebuild();
}

// ------------------------------------------------------------ address fetch

QCoro::Task<void> SingleAgentTabWebView::fetchUrl(bool forceRefresh)
{
    QPointer<SingleAgentTabWebView> self(this);
    const TabPtr tab = m_tab;
    // The newest fetch wins: each call takes a new number, and an earlier call that wakes up later
    // finds itself stale.
    const int fetch = ++m_fetchGeneration;
    // Tests the view before it touches any member, so it can be called after each wait even when
    // the view has been destroyed.
    const auto stale = [&] { return !self || tab != m_tab || fetch != m_fetchGeneration; };

    tab->isFetchingUrl = true;
    tab->errorMessage.reset();
    tab->permissionError = false;
    tab->timeout = false;
    tab->chatLimited = false;
    tab->limitResetTime.reset();
    tab->failure.reset();
    tab->diagnosticId = newDiagnosticId();
    m_processLosses.clear();
    m_refreshedUrl.reset();
    breadcrumb(QStringLiteral("agent_url_requested:") + tab->agent.agentId, QStringLiteral("room"));
    rebuild();

    AuthService auth;
    // Only a start without a cloud user waits for the stored session. If restoring fails, the
    // fetch goes on with what is cached.
    if (!auth.currentUser()) {
        try {
            co_await auth.restoreSession();
        } catch (...) {
            qDebug() << "[AgentTab] Restoring the session failed";
        }
        if (stale())
            co_return;
    }
    const std::optional<QString> startUser = currentUserId();
    const QString email = sessionEmail();
    // Kept for onBackgroundUrlRefresh(), so a later address is tied to the same account as this
    // fetch.
    m_fetchEmail = email;
    auto restore = std::make_shared<PendingRestore>();
    // Started before the address is requested, so the two run side by side and the slower one sets
    // the waiting time.
    runRestore(restore, email, g_timings.sessionRestoreLimitMs);

    const auto sameUser = [&] {
        // Only two known and different identifiers count as a change of user. An account that
        // appears or disappears during the fetch does not.
        const std::optional<QString> now = currentUserId();
        return !(startUser && now && *startUser != *now);
    };

    std::exception_ptr failure;
    try {
        auto fetchAddress = services().fetchAgentUrl;
        AgentService::UrlUpdated onUpdated = [self, fetch](QString address) {
            if (self)
                self->onBackgroundUrlRefresh(fetch, std::move(address));
        };
        const std::optional<UserModel> user = auth.cachedCurrentUser();
        const QString address = co_await fetchAddress(tab->agent.agentId, user, forceRefresh, std::move(onUpdated));
        if (stale() || !sameUser())
            co_return;
        // An empty address is no exception but means the notebook is not there yet, so the tab
        // shows the preparing message.
        if (address.isEmpty()) {
            tab->isFetchingUrl = false;
            tab->errorMessage = Loc::tr(TextKeys::roomPreparing);
            rebuild();
            emit failed();
            co_return;
        }
        co_await zq::Completion::wait(restore->done);
        if (stale() || !sameUser())
            co_return;
        const bool live = restore->live;
        // A newer address may have come through the callback while this fetch was waiting. It
        // already carries the account and is preferred, but only if it belongs to this same fetch.
        const QString toLoad = m_refreshedFetch == fetch && m_refreshedUrl
            ? *m_refreshedUrl
            : (email.isEmpty() ? address : NativeAgentLauncher::appendAuthUser(address, email));
        tab->notebookUrl = toLoad;
        tab->isFetchingUrl = false;
        // Without a live web session the flag and the error text together bring up the
        // same-account panel, and no page is loaded before the user has signed in.
        tab->googleAuthPage = !live;
        if (live)
            tab->errorMessage.reset();
        else
            tab->errorMessage = Loc::tr(TextKeys::roomSameAccountBodyPlain);
        tab->isLoading = live;
        // An existing page has to be told to load the address. Without one, the plain rebuild()
        // below creates the page, and ensureWebView() loads it; doing both would load twice.
        if (live && tab->controller) {
            resetLoadingClock();
            tab->controller->load(QUrl(toLoad));
            rebuild();
            startReadinessCheck();
        } else {
            rebuild();
        }
        co_return;
    } catch (...) {
        // Only stored here, so that the tests for a stale fetch and a changed user come before the
        // error touches the tab.
        failure = std::current_exception();
    }
    if (stale() || !sameUser())
        co_return;
    QString code;
    std::optional<QString> reason;
    std::optional<QString> message;
    bool accessException = false;
    try {
        std::rethrow_exception(failure);
    } catch (const AgentAccessException &e) {
        accessException = true;
        code = e.code();
        reason = e.reason();
        message = e.message();
    } catch (const std::exception &e) {
        code = typeName(e);
    } catch (...) {
        code = QStringLiteral("unknown");
    }
    setFailure(QStringLiteral("agent-url"), code, reason);
    breadcrumb(QStringLiteral("agent_url_failed:") + code, QStringLiteral("room"));
    tab->isFetchingUrl = false;
    // Only a short code of lower-case letters and hyphens is shown to the user: not-found is added
    // in brackets, while a C++ type name with colons is not.
    static const QRegularExpression shortCode(QStringLiteral("^[a-z-]{3,30}$"));
    // From the most specific text to the most general: a lost sign-in, a reason with its own text,
    // the service's message for four known codes, and last the connection message.
    if (code == QLatin1String(AgentAccessException::kUnauthenticated)) {
        tab->errorMessage = Loc::tr(TextKeys::roomAuthDisconnected);
    } else if (const auto known = reason ? reasonText(*reason) : std::nullopt) {
        tab->errorMessage = *known;
    } else if (accessException
               && (code == QLatin1String("failed-precondition") || code == QLatin1String("resource-exhausted")
                   || code == QLatin1String("unavailable") || code == QLatin1String("deadline-exceeded"))) {
        tab->errorMessage = message.value_or(QString());
    } else {
        QString text = Loc::tr(TextKeys::roomConnectFailed);
        if (accessException && shortCode.match(code).hasMatch())
            text += QStringLiteral(" (") + code + QLatin1Char(')');
        tab->errorMessage = text;
    }
    rebuild();
    emit failed();
}

void SingleAgentTabWebView::onBackgroundUrlRefresh(int fetch, QString address)
{
    if (address.isEmpty())
        return;
    const QString email = m_fetchEmail;
    const QString pinned = email.isEmpty() ? address : NativeAgentLauncher::appendAuthUser(address, email);
    // Stored even while the fetch is still running, because fetchUrl() looks here before it
    // settles on an address.
    if (fetch == m_fetchGeneration) {
        m_refreshedFetch = fetch;
        m_refreshedUrl = pinned;
    }
    AgentSessionTab &t = *m_tab;
    if (t.isFetchingUrl)
        return; // the fetch itself loads it
    if (pinned == t.notebookUrl.value_or(QString()) || !t.messages.isEmpty() || t.isGenerating)
        return; // a conversation in the page is never interrupted
    const bool failing = t.errorMessage.has_value() || t.permissionError || t.timeout;
    // Stored even when nothing is loaded below, so the next load or report uses the new address.
    t.notebookUrl = pinned;
    if (t.sessionReady && failing)
        return;
    // A tab without an error shows the cover while it changes address. A failing tab keeps its
    // panel here, since the error is not cleared.
    if (!failing) {
        t.isLoading = true;
        t.sessionReady = false;
        rebuild();
    }
    // During sign-in only the stored address changes; the page the user is working in is not
    // replaced.
    if (t.controller && !t.googleAuthPage) {
        resetLoadingClock();
        t.controller->load(QUrl(pinned));
        startReadinessCheck();
    }
}

// ------------------------------------------------------------------ actions

void SingleAgentTabWebView::retry()
{
    // A retry asked for by the user gets the full number of access retries and a new time-out, and
    // it forces a fresh address.
    m_accessRetries = 0;
    resetLoadingClock();
    fetchUrl(true);
}

QCoro::Task<void> SingleAgentTabWebView::handOffToGoogleSignIn()
{
    QPointer<SingleAgentTabWebView> self(this);
    const TabPtr tab = m_tab;
    auto open = services().openGoogleSignIn;
    const QVariant result = co_await open(this);
    if (!self || tab != m_tab)
        co_return;
    // The exact type is compared as well, because QVariant could convert another value. Leaving
    // the sign-in without verification changes nothing, so the panel stays.
    if (!result.canConvert<GoogleConnectionResult>() || result.metaType() != QMetaType::fromType<GoogleConnectionResult>()
        || result.value<GoogleConnectionResult>() != GoogleConnectionResult::verified)
        co_return;
    m_accessRetries = 0;
    tab->errorMessage.reset();
    tab->permissionError = false;
    tab->googleAuthPage = false;
    tab->isLoading = true;
    tab->sessionReady = false;
    resetLoadingClock();
    // The earlier address may belong to another account, so a verified sign-in fetches it again.
    fetchUrl(true);
}

QCoro::Task<void> SingleAgentTabWebView::sendRoomReport()
{
    QPointer<SingleAgentTabWebView> self(this);
    const TabPtr tab = m_tab;
    // The order matters: a rejected sign-in also has the sign-in flag set and must be named first.
    // This code is used only when the tab has no recorded failure.
    QString code = QStringLiteral("load-failed");
    if (tab->googleRejected)
        code = QStringLiteral("google-rejected");
    else if (tab->googleAuthPage)
        code = QStringLiteral("google-auth-page");
    else if (tab->permissionError)
        code = QStringLiteral("google-permission");
    else if (tab->timeout)
        code = QStringLiteral("not-ready-timeout");
    if (!tab->failure)
        setFailure(QStringLiteral("room-load"), code);
    // The failure and the flags are copied before the wait below, so the report describes the
    // moment of the click even if the tab moves on.
    const RoomFailure failure = *tab->failure;
    const QList<QPair<QString, bool>> flags = {{QStringLiteral("session_ready"), tab->sessionReady},
                                               {QStringLiteral("google_auth_page"), tab->googleAuthPage},
                                               {QStringLiteral("permission_error"), tab->permissionError},
                                               {QStringLiteral("timeout"), tab->timeout}};
    std::optional<QString> page;
    if (QPointer<PageController> controller = tab->controller) {
        try {
            // The outer limit holds even when the page does not answer at all. Without an answer
            // the report goes on with no page address from the page itself.
            const std::optional<QVariant> href = co_await zq::withTimeout(
                controller->evaluate(QStringLiteral("window.location.href"), g_timings.reportPageLimitMs),
                g_timings.reportPageLimitMs);
            if (href && href->typeId() == QMetaType::QString)
                page = href->toString();
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    // If the address from the page is missing or not usable in a report, the tab's notebook
    // address takes its place.
    if (DiagnosticReportService::safePage(page) == QLatin1String("unknown"))
        page = tab->notebookUrl;
    if (!self)
        co_return;
    auto submit = services().submitReport;
    co_await submit(this, failure.code, page, failure.stage, failure, flags);
}

void SingleAgentTabWebView::restartRoom() { AgentSessionManager::instance().restartAgent(m_tab->agent); }

QCoro::Task<void> SingleAgentTabWebView::verifySurfaceHealth()
{
    QPointer<SingleAgentTabWebView> self(this);
    QPointer<PageBridge> bridge = m_bridge;
    const TabPtr tab = m_tab;
    if (!tab->sessionReady || tab->isLoading || !tab->controller || !bridge)
        co_return;
    const std::optional<bool> healthy = co_await bridge->surfaceHealthy();
    if (!self || tab != m_tab || !healthy)
        co_return;
    // Only a definite no reloads the page. No answer at all has already ended this method, so a
    // page that cannot be judged is left alone.
    if (!*healthy && tab->controller)
        tab->controller->reload();
}

// ------------------------------------------- room, theme and application life

void SingleAgentTabWebView::onSessionManagerChanged()
{
    const AgentSessionTab &t = *m_tab;
    if (AgentSessionManager::instance().roomOpen()) {
        // The manager notifies about all kinds of changes. The test of the timer keeps each of
        // them from restarting a check that is already running.
        if (m_active && !t.sessionReady && !t.errorMessage && !t.isFetchingUrl && !t.googleAuthPage
            && !m_readinessTimer->isActive()) {
            evaluateQuietly(PageScripts::unpauseScript());
            startReadinessCheck();
        }
        return;
    }
    // With the room closed nothing is polled and no time is counted; the check starts afresh when
    // the room opens again.
    stopReadinessTimers();
    resetLoadingClock();
    evaluateQuietly(PageScripts::pauseScript());
}

void SingleAgentTabWebView::onThemeChanged()
{
    const bool dark = isDark();
    // A palette change need not change the brightness. The comparison keeps the page from being
    // restyled when light stays light.
    if (m_lastIsDark && *m_lastIsDark != dark) {
        if (PageController *controller = m_tab->controller) {
            PageSettings settings;
            settings.userAgent = QString::fromLatin1(kUserAgent);
            settings.darkRendering = dark;
            controller->applySettings(settings);
            controller->addUserScript(PageScripts::buildCloakScript(dark)); // replaces the one of the old theme
        }
        // The user script above only affects documents created from now on; the one on screen is
        // changed through the bridge.
        if (m_bridge)
            m_bridge->applyTheme(dark);
        update();
    }
    m_lastIsDark = dark;
}

void SingleAgentTabWebView::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive)
        return;
    // Time spent in the background, or with the computer asleep, must not run into the load
    // time-out.
    if (!m_tab->sessionReady)
        resetLoadingClock();
    verifySurfaceHealth();
}

// ------------------------------------------------------------ bridge events

void SingleAgentTabWebView::onAnswerCopied(const QString &text)
{
    AuthService auth;
    // The signed-in user comes first. Without one, the owner of the web session gets an identifier
    // of its own, with web_ before the address so that it differs from an account identifier.
    std::optional<QString> owner = currentUserId();
    if (!owner) {
        if (const auto web = auth.webSessionEmail(); web && !web->isEmpty())
            owner = QStringLiteral("web_") + *web;
    }
    Haptics::lightImpact();
    // Without an owner there is nobody to save the answer for, so the message appears without the
    // save action.
    if (!owner) {
        AppSnackBar::success(this, AppCopy::answerCopied(), 2500);
        return;
    }
    const AgentModel agent = m_tab->agent;
    const QString userId = *owner;
    const QPointer<SingleAgentTabWebView> self(this);
    SnackAction save;
    save.label = Loc::tr(TextKeys::save);
    save.onPressed = [self, text, agent, userId] {
        BookmarkModel bookmark;
        try {
            bookmark = copiedAnswerBookmark(text, agent);
        } catch (...) {
            return;
        }
        // The data is passed as parameters and not captured. Parameters are copied into the
        // coroutine's frame, while the lambda object itself is gone as soon as the first wait
        // returns to the caller.
        [](QPointer<SingleAgentTabWebView> view, BookmarkModel model, QString uid) -> QCoro::Task<void> {
            try {
                co_await BookmarkService::instance().addBookmark(std::move(model), uid);
            } catch (...) {
                co_return; // a failed save is not reported here
            }
            if (!view)
                co_return;
            const QString lang = Loc::language();
            AppSnackBar::success(view, lang == QLatin1String("ar")   ? QStringLiteral("تم الحفظ في الملاحظات")
                                       : lang == QLatin1String("en") ? QStringLiteral("Saved to Notes")
                                                                     : QStringLiteral("Tersimpan di Catatan"));
        }(self, bookmark, userId);
    };
    AppSnackBar::success(this, AppCopy::answerCopied(), 4000, save);
}

void SingleAgentTabWebView::onChatLimit(bool limited, const QString &resetTime)
{
    // A reset time counts only together with a limit, so lifting the limit clears it too. Reports
    // that change nothing cause no rebuild.
    const std::optional<QString> reset = limited && !resetTime.isEmpty() ? std::optional<QString>(resetTime) : std::nullopt;
    if (limited != m_tab->chatLimited || reset != m_tab->limitResetTime) {
        m_tab->chatLimited = limited;
        m_tab->limitResetTime = reset;
        rebuild();
    }
}

QCoro::Task<bool> SingleAgentTabWebView::confirmStop()
{
    // A tab in the background must not raise a dialog over the one in front.
    if (AgentSessionManager::instance().activeTab() != m_tab)
        co_return false;
    co_return co_await showStopGeneratingDialog(this);
}

void SingleAgentTabWebView::onDismissMenu()
{
    if (!m_tab->menuOpen)
        return;
    // Cleared before the page and the listeners are told, so a second dismissal caused by either
    // of them ends at the test above.
    m_tab->menuOpen = false;
    if (m_bridge)
        m_bridge->setMenuOpen(false);
    rebuild();
    emit menuDismissRequested();
}
