#include "screens/splash_screen.h"

#include "base/async.h"
#include "core/design/app_theme.h"
#include "core/navigator.h"
#include "services/auth_service.h"
#include "services/language_gate.h"
#include "services/onboarding_gate.h"
#include "services/persistent_google_session.h"
#include "core/motion/reduce_motion.h"
#include "widgets/zq_splash_intro.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
LaunchTimings g_launchTimings;

// The e-mail whose web session is restored: the cached user's (even when
// empty), else the cloud account's. The session store normalises it.
QString sessionEmail(const AuthService &auth)
{
    if (const std::optional<UserModel> cached = auth.cachedCurrentUser())
        return cached->email();
    if (const std::optional<CloudUser> cloud = auth.currentUser())
        return cloud->email;
    return QString();
}

// A gate read within its limit: a late answer counts as not passed, a failed
// read as passed.
QCoro::Task<bool> gatePassed(QCoro::Task<bool> gate, int limitMs, const char *name)
{
    try {
        const std::optional<bool> passed = co_await zq::withTimeout(std::move(gate), limitMs);
        if (!passed)
            qWarning("[SplashScreen] %s gate took longer than %d ms; it counts as not passed", name, limitMs);
        co_return passed.value_or(false);
    } catch (const std::exception &e) {
        qWarning("[SplashScreen] %s gate failed: %s", name, e.what());
        co_return true;
    }
}
} // namespace

QString LaunchDecision::route() const
{
    if (showLanguage)
        return QStringLiteral("/language");
    if (showIntroduction)
        return QStringLiteral("/onboarding");
    return target;
}

QVariant LaunchDecision::argument() const
{
    if (showLanguage || showIntroduction)
        return QVariant(target);
    return QVariant();
}

LaunchTimings SplashScreen::timings() { return g_launchTimings; }
void SplashScreen::setTimingsForTests(const LaunchTimings &timings) { g_launchTimings = timings; }
void SplashScreen::resetForTests() { g_launchTimings = LaunchTimings(); }

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent), m_skip(new ValueNotifier<bool>(false, this))
{
    setObjectName(QStringLiteral("SplashScreen"));
    setCursor(Qt::ArrowCursor);
    m_minimumTimer.setSingleShot(true);
    connect(&m_minimumTimer, &QTimer::timeout, this, &SplashScreen::release);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    m_intro = new ZQSplashIntro(ZQColors::ink(false), m_skip, this);
    // Taps on the mark are taps on the screen.
    m_intro->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addStretch(1);
    column->addWidget(m_intro, 0, Qt::AlignCenter);
    column->addStretch(1);
    applyColors();
}

SplashScreen::~SplashScreen()
{
    // A decision still waiting for the release wakes up, finds the screen
    // gone and ends without navigating.
    m_minimumTimer.stop();
    m_release->complete();
}

void SplashScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // After the first frame, like a post-frame callback; nothing when the
    // screen was replaced meanwhile.
    QTimer::singleShot(0, this, [this] {
        Navigator *navigator = Navigator::of(this);
        if (navigator && navigator->currentPage() != this)
            return;
        m_started = true;
        checkAuthAndNavigate();
    });
}

QCoro::Task<LaunchDecision> SplashScreen::decideLaunch(LaunchTimings t)
{
    LaunchDecision decision;
    try {
        AuthService auth;
        try {
            const std::optional<std::optional<UserModel>> restored =
                co_await zq::withTimeout(auth.restoreSession(), t.restoreLimitMs);
            if (!restored)
                qWarning("[SplashScreen] Session restore took longer than %d ms; going on", t.restoreLimitMs);
        } catch (const std::exception &e) {
            qWarning("[SplashScreen] Session restore failed: %s", e.what());
        }
        if (auth.hasAuthenticatedSession()) {
            // Without an address the session store answers false at once.
            const QString email = sessionEmail(auth);
            try {
                const std::optional<bool> live = co_await zq::withTimeout(
                    PersistentGoogleSession::instance().restoreSessionIfAvailable(email), t.webSessionLimitMs);
                if (!live)
                    qWarning("[SplashScreen] Web-session restore took longer than %d ms", t.webSessionLimitMs);
            } catch (const std::exception &e) {
                qWarning("[SplashScreen] Web-session restore failed: %s", e.what());
            }
            decision.target = QStringLiteral("/dashboard");
            co_return decision;
        }
    } catch (const std::exception &e) {
        qWarning("[SplashScreen] Deciding the start failed: %s", e.what());
    }
    decision.target = QStringLiteral("/login");
    // Both gates, one after the other, in this order.
    const bool chosen = co_await gatePassed(LanguageGate::chosen(), t.gateLimitMs, "Language");
    const bool seen = co_await gatePassed(OnboardingGate::seen(), t.gateLimitMs, "Introduction");
    decision.showLanguage = !chosen;
    decision.showIntroduction = !seen;
    co_return decision;
}

QCoro::Task<void> SplashScreen::checkAuthAndNavigate()
{
    QPointer<SplashScreen> self(this);
    const LaunchTimings t = g_launchTimings;
    m_minimumMs = platformReducesMotion() ? t.reducedMotionMinimumMs : t.minimumMs;
    if (!m_release->isDone())
        m_minimumTimer.start(m_minimumMs);
    std::shared_ptr<zq::Completion> released = m_release;

    const LaunchDecision decision = co_await decideLaunch(t);
    if (!self)
        co_return;
    co_await zq::Completion::wait(released);
    if (!self || m_navigated)
        co_return;
    // Only while this screen is the page on top: nothing replaces a route
    // the user has already left for.
    Navigator *navigator = Navigator::of(this);
    if (!navigator || navigator->currentPage() != this)
        co_return;
    m_navigated = true;
    const QString route = decision.route();
    qInfo().noquote() << "[SplashScreen] Launch goes to" << route;
    navigator->pushReplacementNamed(route, decision.argument());
    emit navigatedTo(route);
}

void SplashScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        onTap();
    event->accept();
}

void SplashScreen::onTap()
{
    if (m_release->isDone())
        return;
    m_skip->setValue(true);
    release();
}

void SplashScreen::release()
{
    m_minimumTimer.stop();
    m_release->complete();
}

void SplashScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void SplashScreen::applyColors()
{
    // A light mark on the dark theme, a dark mark on the light one.
    if (m_intro)
        m_intro->setColor(ZQColors::ink(AppTheme::isDarkAt(this)));
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ZQColors::page(AppTheme::isDarkAt(this)));
}
