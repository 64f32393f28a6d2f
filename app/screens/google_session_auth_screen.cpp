/*
 * Puts GoogleSessionAuthState on screen and acts as its host. Two pages lie in a stack: the main
 * one with the app bar, progress line, body and card, and a loader shown once the account is
 * connected. Clicks go to the state object, whose changed signal comes back through sync(), which
 * copies the shown flags into the widgets again. In the other direction the state calls the host
 * methods to mount its web view, ask questions and leave the route. The state starts last in the
 * constructor, and a web view handed over before the screen is visible waits for the show event.
 */
#include "screens/google_session_auth_screen.h"

#include "core/app_copy.h"
#include "core/back_input.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/loc.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "platform/page_controller.h"
#include "services/diagnostic_report_ui.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_loader.h"
#include "widgets/app_snack_bar.h"
#include "widgets/round_icon_button.h"
#include "widgets/google_auth/google_auth_account_banner.h"
#include "widgets/google_auth/google_auth_app_bar.h"
#include "widgets/google_auth/google_auth_card.h"
#include "widgets/google_auth/google_auth_dialogs.h"
#include "widgets/google_auth/google_auth_recovery_panel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// Space at the left, right and bottom of the body; the top uses kBodyGap instead.
constexpr int kBodyPadding = 16;
// Space above the first box and between the banner and the card.
constexpr int kBodyGap = 12;
} // namespace

// start() can lead straight to mountWebView() and to changed signals, so the card, the body and
// the connections have to be in place before it runs.
GoogleSessionAuthScreen::GoogleSessionAuthScreen(GoogleConnectionPurpose purpose, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GoogleSessionAuthScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // The screen is passed twice: as the host that gets the callbacks and as the QObject parent
    // that deletes the state.
    m_state = new GoogleSessionAuthState(purpose, this, this);

    m_pages = new QStackedLayout(this);
    m_main = new QWidget(this);
    auto *column = new QVBoxLayout(m_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new GoogleAuthAppBar(purpose, m_main);
    column->addWidget(m_appBar);
    m_progress = new GoogleAuthProgressLine(m_main);
    column->addWidget(m_progress);
    m_body = new QWidget(m_main);
    m_body->setObjectName(QStringLiteral("body"));
    // The body has no layout of its own; its resize events arrive through this filter and
    // layoutBody() places the children by hand.
    m_body->installEventFilter(this);
    column->addWidget(m_body, 1);
    // Without this banner m_banner stays null, and layoutBody() gives the card the whole area.
    if (purpose == GoogleConnectionPurpose::aiRoom)
        m_banner = new GoogleAuthAccountBanner(GoogleSessionAuthState::appEmail(), m_body);
    m_card = new GoogleAuthCard(purpose, m_body);
    m_pages->addWidget(m_main);

    m_connectedPage = new QWidget(this);
    auto *connectedColumn = new QVBoxLayout(m_connectedPage);
    connectedColumn->setContentsMargins(24, 24, 24, 24);
    AppLoader::Options options;
    options.branded = false;
    options.title = AppCopy::googleSessionConnected();
    options.message = AppCopy::googleSessionPreparing();
    m_connectedLoader = new AppLoader(options, m_connectedPage);
    m_connectedLoader->setObjectName(QStringLiteral("connectedLoader"));
    connectedColumn->addWidget(m_connectedLoader);
    m_pages->addWidget(m_connectedPage);

    connect(m_appBar->backButton(), &QAbstractButton::clicked, this, [this] { m_state->backAction(); });
    connect(m_appBar->helpButton(), &QAbstractButton::clicked, this, [this] { showSignInHelp(); });
    connect(m_appBar->reloadButton(), &QAbstractButton::clicked, this, [this] { m_state->retryVerification(); });
    // The bar may come without a continue or close button, so each pointer is tested before it is
    // connected.
    if (ZQButton *next = m_appBar->continueButton())
        connect(next, &QAbstractButton::clicked, this, [this] { m_state->handleManualContinue(); });
    if (RoundIconButton *close = m_appBar->closeButton())
        connect(close, &QAbstractButton::clicked, this, [this] { m_state->confirmCancelConnection(); });
    connect(m_card->recoveryPanel(), &GoogleAuthRecoveryPanel::retryRequested, this,
            [this] { m_state->retryVerification(); });
    connect(m_card->recoveryPanel(), &GoogleAuthRecoveryPanel::laterRequested, this,
            [this] { m_state->confirmCancelConnection(); });
    connect(m_card->reportButton(), &QAbstractButton::clicked, this, [this] {
        DiagnosticReportUi::submitDiagnosticFromUi(this, QString::fromLatin1(GoogleSessionAuthState::kRejectedCode),
                                                   m_state->lastUrl(),
                                                   QString::fromLatin1(GoogleSessionAuthState::kStage));
    });
    connect(m_state, &GoogleSessionAuthState::changed, this, &GoogleSessionAuthScreen::sync);
    // The loader got its texts as plain strings when it was built, so they have to be set again
    // when Loc reports a change.
    Loc::watch(this, [this] {
        m_appBar->applyTexts();
        m_connectedLoader->setTitle(AppCopy::googleSessionConnected());
        m_connectedLoader->setMessage(AppCopy::googleSessionPreparing());
    });

    m_state->start();
    // Shows the state's starting values even if start() emitted no change.
    sync();
}

GoogleSessionAuthScreen::~GoogleSessionAuthScreen()
{
    // Comes first, while the widgets still exist: it stops the timer, drops the page and marks the
    // state as no longer shown, so a check that resumes later gives up.
    m_state->dispose();
    // Dialogs this screen opened go with it; their waits end unanswered.
    for (const QPointer<AdaptiveSheet> &sheet : m_sheets)
        if (sheet)
            sheet->dismiss();
}

QCoro::Task<std::optional<GoogleConnectionResult>> GoogleSessionAuthScreen::open(QWidget *context,
                                                                                GoogleConnectionPurpose purpose)
{
    // The purpose travels as the route's argument in a QVariant, and the result comes back the
    // same way.
    const QVariant popped = co_await NavigationGuard::safePushNamed(context, QStringLiteral("/google_session_auth"),
                                                                   QVariant::fromValue(purpose));
    co_return resultFrom(popped);
}

std::optional<GoogleConnectionResult> GoogleSessionAuthScreen::resultFrom(const QVariant &popped)
{
    // Compares the exact type instead of converting. Converting an empty or foreign value would
    // yield a default enum value that looks like a real result.
    if (popped.metaType() != QMetaType::fromType<GoogleConnectionResult>())
        return std::nullopt;
    return popped.value<GoogleConnectionResult>();
}

bool GoogleSessionAuthScreen::showsConnected() const { return m_pages->currentWidget() == m_connectedPage; }

// Copies the flags without asking which one changed. Each new progress value also ends up here, so
// the setters are often called with the value they already have.
void GoogleSessionAuthScreen::sync()
{
    const GoogleSessionAuthState &s = *m_state;
    m_pages->setCurrentWidget(s.connected() ? m_connectedPage : m_main);
    m_progress->setProgress(s.progress());
    m_card->setRecoveryVisible(s.recoveryVisible());
    m_card->setCoverVisible(s.coverVisible());
    m_card->setReportVisible(s.rejectionDetected());
}

void GoogleSessionAuthScreen::layoutBody()
{
    // The card or banner is placed inside this area. A body of 800 by 600 gives x 16, y 12, width
    // 768 and height 572.
    const QRect area = m_body->rect().adjusted(kBodyPadding, kBodyGap, -kBodyPadding, -kBodyPadding);
    if (!m_banner) {
        m_card->setGeometry(area);
        return;
    }
    // The banner takes what its content needs, at most two fifths (it
    // scrolls then); the card takes the rest, with no empty band between.
    const int most = std::max(0, (m_body->height() * 2) / 5 - kBodyGap);
    // In a body 600 high the limit is 240 - 12 = 228, so content of 100 gets 100 and content of
    // 400 gets 228.
    const int bannerHeight = std::min(most, m_banner->contentHeight(area.width()));
    const QRect banner(area.x(), area.y(), area.width(), bannerHeight);
    m_banner->setGeometry(banner);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With a body 600
    // high and a banner of 100 from y 12, bottom() is 111, the card starts at 124 and is 583 - 111
    // - 12 = 460 high, which ends it at row 583, the last of the area.
    m_card->setGeometry(area.x(), banner.bottom() + 1 + kBodyGap, area.width(),
                        std::max(0, area.bottom() - banner.bottom() - kBodyGap));
}

bool GoogleSessionAuthScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The body already has its new size when the resize event arrives, so its rect can be used at
    // once. The event still goes on to the body.
    if (watched == m_body && event->type() == QEvent::Resize)
        layoutBody();
    return QWidget::eventFilter(watched, event);
}

void GoogleSessionAuthScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The theme is asked at each paint, so no colour has to be stored or renewed.
    p.fillRect(rect(), ZQColors::page(AppTheme::isDarkAt(this)));
}

void GoogleSessionAuthScreen::keyPressEvent(QKeyEvent *event)
{
    // A plain back (also from the web page or the mouse's back button)
    // leaves only through the back action.
    if (BackInput::isBackKey(*event)) {
        // Accepting the key keeps it from travelling on to the parent widget and being handled
        // there a second time.
        event->accept();
        m_state->backAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- host

void GoogleSessionAuthScreen::mountWebView(QWidget *view)
{
    // Until the screen shows, the view waits outside it (its page loads all
    // the same): the picture the screen comes in with is drawn before that,
    // and a view in it would be asked for its own picture, a long step the
    // first time, for a place the cover hides anyway.
    m_pendingView = view;
    // A page made by a retry arrives while the screen is visible. No show event would follow, so
    // it goes into the card now.
    if (isVisible())
        placeWebView();
}

void GoogleSessionAuthScreen::placeWebView()
{
    // Taking the pointer out makes later show events do nothing. As a QPointer it also reads as
    // null when the view was deleted while it waited.
    QWidget *view = std::exchange(m_pendingView, nullptr);
    if (!view)
        return;
    // Passes on drawn signals just for the view of the current controller. The card is the
    // connection's context, so the connection ends with the card, and the guarded pointer turns
    // null if the view goes first.
    if (PageController *controller = m_state->controller(); controller && controller->view() == view) {
        QPointer<QWidget> drawnView = view;
        GoogleAuthCard *card = m_card;
        connect(controller, &PageController::viewDrawn, card, [card, drawnView] { card->noteWebViewDrawn(drawnView); });
    }
    m_card->setWebView(view);
    layoutBody();
}

void GoogleSessionAuthScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs at each show, but does something only while a view is waiting.
    placeWebView();
}

bool GoogleSessionAuthScreen::isDarkTheme() const { return AppTheme::isDarkAt(this); }

// Takes the topmost sheet of the modal layer, so it has to run right after a dialog was started
// and before anything else can open one. Entries whose sheet is gone are removed on the way.
void GoogleSessionAuthScreen::trackSheets()
{
    if (ModalLayer *layer = ModalLayer::of(this))
        if (AdaptiveSheet *top = layer->top())
            m_sheets.emplace_back(top);
    std::erase_if(m_sheets, [](const QPointer<AdaptiveSheet> &s) { return s.isNull(); });
}

QCoro::Task<std::optional<bool>> GoogleSessionAuthScreen::askCancelConnection()
{
    // A QCoro task runs at once up to its first wait, so the sheet is already open when
    // trackSheets() looks for it. Awaiting first would register it too late. After the wait no
    // member is touched, because the screen may be gone.
    QCoro::Task<std::optional<bool>> dialog = GoogleAuthDialogs::confirmCancel(this);
    trackSheets();
    const std::optional<bool> answer = co_await std::move(dialog);
    co_return answer;
}

QCoro::Task<std::optional<bool>> GoogleSessionAuthScreen::askSameAccount(QString appEmail)
{
    QCoro::Task<std::optional<bool>> dialog = GoogleAuthDialogs::confirmSameAccount(this, std::move(appEmail));
    trackSheets();
    const std::optional<bool> answer = co_await std::move(dialog);
    co_return answer;
}

QCoro::Task<std::optional<GoogleSessionAuthHost::MismatchChoice>>
GoogleSessionAuthScreen::askAccountMismatch(QString googleEmail, QString appEmail)
{
    QCoro::Task<std::optional<GoogleAuthDialogs::MismatchAnswer>> dialog =
        GoogleAuthDialogs::accountMismatch(this, std::move(googleEmail), std::move(appEmail));
    trackSheets();
    const std::optional<GoogleAuthDialogs::MismatchAnswer> answer = co_await std::move(dialog);
    // A dialog closed without an answer stays absent instead of becoming exit, so the state
    // neither leaves nor switches the account.
    if (!answer)
        co_return std::nullopt;
    co_return *answer == GoogleAuthDialogs::MismatchAnswer::switchAccount ? MismatchChoice::switchAccount
                                                                          : MismatchChoice::exit;
}

QCoro::Task<void> GoogleSessionAuthScreen::showSignInHelp()
{
    // The screen can be destroyed while the dialog is open, so it is tested before m_state is
    // used. Declining and closing the dialog both do nothing.
    QPointer<GoogleSessionAuthScreen> self(this);
    QCoro::Task<std::optional<bool>> dialog = GoogleAuthDialogs::signInHelp(this);
    trackSheets();
    const std::optional<bool> retry = co_await std::move(dialog);
    if (self && retry == true)
        m_state->retryVerification();
}

void GoogleSessionAuthScreen::warnSignInUnfinished()
{
    AppSnackBar::warning(this, Loc::tr(QStringLiteral("pleaseFinishGoogleLogin")));
}

void GoogleSessionAuthScreen::closeWith(GoogleConnectionResult result)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    QWidget *top = navigator->currentPage();
    // The page on top may be this screen or a wrapper around it. If something else is on top, a
    // pop would close the wrong route and hand it this result, so the stack is replaced and the
    // result is not delivered.
    if (navigator->canPop() && (top == this || (top && top->isAncestorOf(this))))
        navigator->pop(QVariant::fromValue(result));
    else
        navigator->replaceAllNamed(QStringLiteral("/dashboard"));
}

void GoogleSessionAuthScreen::replaceStackWith(const QString &route)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->replaceAllNamed(route);
}
