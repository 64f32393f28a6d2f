/*
 * Leads the user through a row of introduction pages, either before the app's next route or as a
 * replay. Buttons, keys and the pager's own step requests all meet in go(), which only asks the
 * pager to move; the pager then reports the new page, and onPageChanged() updates m_page, the
 * progress and the bottom button. Skip, Get started and, in a replay, Escape all end in finish(),
 * which records that the introduction was seen before it leaves.
 */
#include "screens/onboarding_screen.h"

#include "base/async.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/loc.h"
#include "core/navigator.h"
#include "core/onboarding_copy.h"
#include "services/onboarding_gate.h"
#include "widgets/motion/motion_effect.h"
#include "core/motion/reduce_motion.h"
#include "widgets/onboarding/centred_column.h"
#include "widgets/onboarding/onboarding_page.h"
#include "widgets/onboarding/onboarding_pager.h"
#include "widgets/onboarding/onboarding_progress.h"
#include "widgets/onboarding/pager_keys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

OnboardingScreen::OnboardingScreen(QString next, bool replay, QWidget *parent)
    : QWidget(parent), m_next(std::move(next)), m_replay(replay)
{
    setObjectName(QStringLiteral("OnboardingScreen"));
    setFocusPolicy(Qt::StrongFocus);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top row: progress, then Skip or Close at the end.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(24, 12, 12, 4);
    top->setSpacing(16);
    m_progress = new OnboardingProgress(kPageCount, this);
    m_skip = new ZQButton(ZQButton::Variant::Text, QString(), QString(), this);
    m_skip->setObjectName(QStringLiteral("skip"));
    // Tab can reach the button but a click does not focus it, so the screen keeps the keyboard
    // focus its page keys depend on. The bottom buttons follow the same rule.
    m_skip->setFocusPolicy(Qt::TabFocus);
    connect(m_skip, &QPushButton::clicked, this, [this] { finish(); });
    top->addWidget(m_progress, 1);
    top->addWidget(m_skip, 0);
    column->addLayout(top);

    m_pager = new OnboardingPager(kPageCount, [this](int index) { return buildPage(index); }, this);
    connect(m_pager, &OnboardingPager::pageChanged, this, &OnboardingScreen::onPageChanged);
    connect(m_pager, &OnboardingPager::stepRequested, this, &OnboardingScreen::go);
    column->addWidget(m_pager, 1);

    // Bottom: Next on pages 0 to 3, Get started on the last, cross-fading.
    auto *stack = new QWidget;
    auto *stacked = new QStackedLayout(stack);
    // Both buttons have to be visible at once for the cross-fade; the default mode would show just
    // one. That leaves showBottomAction() to hide and raise them.
    stacked->setStackingMode(QStackedLayout::StackAll);
    m_next_button = new ZQButton(ZQButton::Variant::Outlined, QString(), QString(), stack);
    m_next_button->setObjectName(QStringLiteral("next"));
    m_start = new ZQButton(ZQButton::Variant::Filled, QString(), QString(), stack);
    m_start->setObjectName(QStringLiteral("start"));
    for (ZQButton *b : {m_next_button, m_start}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFocusPolicy(Qt::TabFocus);
        stacked->addWidget(b);
    }
    connect(m_next_button, &QPushButton::clicked, this, [this] { go(1); });
    connect(m_start, &QPushButton::clicked, this, [this] { finish(); });
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(24, 12, 24, 24);
    bottom->addWidget(new CentredColumn(stack, kMaxButtonWidth, this));
    column->addLayout(bottom);

    m_buttonFade.setStartValue(0.0);
    m_buttonFade.setEndValue(1.0);
    m_buttonFade.setDuration(kButtonFadeMs);
    // One value drives both buttons: at 0.25 the incoming one has opacity 0.25 and the outgoing
    // one 0.75. The roles are read from the current page at every step.
    connect(&m_buttonFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        ZQButton *in = bottomAction();
        ZQButton *out = in == m_start ? m_next_button : m_start;
        MotionEffect::on(in)->setOpacity(v.toDouble());
        MotionEffect::on(out)->setOpacity(1.0 - v.toDouble());
    });
    // Settles the end state by hiding the outgoing button. Stopping the animation early does not
    // emit finished, so the stop() calls in showBottomAction() do not come back here.
    connect(&m_buttonFade, &QVariantAnimation::finished, this, [this] { showBottomAction(false); });

    applyTexts();
    showBottomAction(false);
    Loc::watch(this, [this] {
        applyTexts();
        m_pager->rebuild();
    });
    PagerKeys::Actions keys;
    keys.step = [this](int delta) { go(delta); };
    // On a first run Escape reports false and leaves the introduction open; in a replay it acts
    // like Close.
    keys.escape = [this] {
        if (!m_replay)
            return false;
        finish();
        return true;
    };
    keys.rightToLeft = [this] { return layoutDirection() == Qt::RightToLeft; };
    m_keys = new PagerKeys(this, std::move(keys));
}

// Called back by the pager with a page index. It reads m_pager for the width, so it must not run
// before that member is set, and it records the brightness that changeEvent() compares against.
QWidget *OnboardingScreen::buildPage(int index)
{
    m_dark = AppTheme::isDarkAt(this);
    return new OnboardingPage(index, m_dark, m_pager->width());
}

ZQButton *OnboardingScreen::bottomAction() const { return m_page == kPageCount - 1 ? m_start : m_next_button; }

void OnboardingScreen::applyTexts()
{
    m_skip->setText(m_replay ? OnboardingCopy::close() : OnboardingCopy::skip());
    m_next_button->setText(OnboardingCopy::next());
    m_start->setText(OnboardingCopy::start());
}

// Shows the button that fits m_page, which must already hold the new page. With animation both
// buttons stay visible until the fade ends; without it, or when the platform reduces motion, the
// change is immediate.
void OnboardingScreen::showBottomAction(bool animate)
{
    ZQButton *in = bottomAction();
    ZQButton *out = in == m_start ? m_next_button : m_start;
    if (animate && !platformReducesMotion()) {
        in->show();
        out->show();
        // The outgoing button takes no more clicks while it fades.
        out->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        in->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        in->raise();
        m_buttonFade.stop();
        m_buttonFade.start();
        return;
    }
    m_buttonFade.stop();
    MotionEffect::on(in)->setOpacity(1.0);
    // The hidden button is reset as well, so a fade that was cut short leaves it no partial
    // opacity for its next appearance.
    MotionEffect::on(out)->setOpacity(1.0);
    in->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    out->hide();
    in->show();
    in->raise();
}

void OnboardingScreen::onPageChanged(int page)
{
    const bool wasLast = m_page == kPageCount - 1;
    m_page = page;
    m_progress->setPage(page);
    // Only entering or leaving the last page changes the button; a move between two earlier pages
    // starts no fade.
    if (wasLast != (page == kPageCount - 1))
        showBottomAction(true);
}

void OnboardingScreen::go(int delta) { m_pager->step(delta, kGoMs); }

QCoro::Task<void> OnboardingScreen::finish()
{
    if (m_finishing)
        co_return;
    // Set before the wait, so a second click while the mark is being stored returns at once. It is
    // not reset.
    m_finishing = true;
    QPointer<OnboardingScreen> self(this);
    co_await OnboardingGate::markSeen();
    if (!self)
        co_return;
    // Leave only while this screen is (inside) the page on top.
    Navigator *navigator = Navigator::of(this);
    QWidget *top = navigator ? navigator->currentPage() : nullptr;
    if (!top || (top != this && !top->isAncestorOf(this)))
        co_return;
    // A replay returns to the page beneath it. A first run replaces itself with the next route, so
    // going back does not lead into the introduction again.
    if (m_replay)
        navigator->pop();
    else
        navigator->pushReplacementNamed(m_next);
}

bool OnboardingScreen::handleKey(QKeyEvent *event) { return m_keys->handle(event); }

void OnboardingScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void OnboardingScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Pages carry the brightness they were built for.
    if (event->type() == QEvent::PaletteChange && AppTheme::isDarkAt(this) != m_dark && !m_pager->builtPages().empty())
        m_pager->rebuild();
}

// Puts the screen into a still state at a given page and time: the progress animation and button
// fade are stopped, and the page gets the time in ms. If the pager returns no OnboardingPage for
// that index, the last step is skipped.
void OnboardingScreen::previewAt(int page, int ms)
{
    m_pager->jumpTo(page);
    m_progress->animation()->stop();
    showBottomAction(false);
    if (auto *p = qobject_cast<OnboardingPage *>(m_pager->pageWidget(page)))
        p->previewAt(ms);
}
