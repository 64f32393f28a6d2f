#include "screens/vavezedaze_slides_screen.h"

#include "base/async.h"
#include "base/detached.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/navigator.h"
#include "screens/vavezedaze_module_screen.h"
#include "services/telemetry_service.h"
#include "widgets/learning/chapter_progress.h"
#include "widgets/learning/learning_palette.h"
#include "widgets/learning/vavezedaze_slide_view.h"
#include "widgets/onboarding/onboarding_pager.h"
#include "widgets/onboarding/pager_keys.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

ZQButtonStyle deckRoundButton(ZQButtonStyle s)
{
    s.minWidth = 44;
    s.minHeight = 44;
    s.paddingH = 0;
    s.paddingV = 0;
    s.iconSize = 22;
    return s;
}

} // namespace

VavezedazeSlidesScreen::VavezedazeSlidesScreen(std::function<void()> onAsk, QWidget *parent)
    : LearningPage(QStringLiteral("VavezedazeSlidesScreen"), parent), m_onAsk(std::move(onAsk))
{
    // Top: the chapter segments, the chapter's title and close. Close is
    // there in every state; the rest only once the deck has slides.
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("deckTop"));
    auto *top = new QHBoxLayout(m_topBar);
    top->setContentsMargins(20, 10, 10, 6);
    top->setSpacing(12);
    m_progress = new ChapterProgress(m_topBar);
    m_chapterTitle = new ZQText(QString(), [this] { return ZQTypography::captionMedium(learning::muted(AppTheme::isDarkAt(this))); },
                                m_topBar);
    m_chapterTitle->setObjectName(QStringLiteral("chapterTitle"));
    m_chapterTitle->setMaxLines(1);
    m_chapterTitle->setMaximumWidth(kChapterTitleMax);
    m_chapterTitle->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_close = new ZQButton(ZQButton::Variant::Text, QString(), QStringLiteral("close_rounded"), m_topBar);
    m_close->setObjectName(QStringLiteral("deckClose"));
    m_close->setStyleFn([](bool dark) {
        ZQButtonStyle s = deckRoundButton(AppTheme::forBrightness(dark).textButton);
        s.foreground = learning::ink(dark);
        return s;
    });
    m_close->setFocusPolicy(Qt::TabFocus);
    connect(m_close, &QPushButton::clicked, this, &VavezedazeSlidesScreen::close);
    top->addWidget(m_progress, 1, Qt::AlignVCenter);
    // Holds close at the end while the progress is hidden.
    top->addStretch(0);
    top->addWidget(m_chapterTitle, 0, Qt::AlignVCenter);
    top->addWidget(m_close, 0, Qt::AlignVCenter);
    column()->addWidget(m_topBar);

    addBody(QStringLiteral("deckFailure"));

    // Bottom: previous, the counter, next.
    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("deckBottom"));
    auto *bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(20, 8, 20, 16);
    bottom->setSpacing(12);
    // The arrow icons follow the text direction by themselves: in Arabic
    // previous points right, the way it moves.
    m_previous = new ZQButton(ZQButton::Variant::Outlined, QString(), QStringLiteral("arrow_back_rounded"), m_bottomBar);
    m_previous->setObjectName(QStringLiteral("deckPrevious"));
    m_previous->setStyleFn([](bool dark) { return deckRoundButton(AppTheme::forBrightness(dark).outlinedButton); });
    m_next = new ZQButton(ZQButton::Variant::Filled, QString(), QStringLiteral("arrow_forward_rounded"), m_bottomBar);
    m_next->setObjectName(QStringLiteral("deckNext"));
    m_next->setStyleFn([](bool dark) { return deckRoundButton(AppTheme::forBrightness(dark).filledButton); });
    for (ZQButton *b : {m_previous, m_next})
        b->setFocusPolicy(Qt::TabFocus);
    connect(m_previous, &QPushButton::clicked, this, [this] { go(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { go(1); });
    m_counter = new ZQText(QString(), [this] { return ZQTypography::captionMedium(learning::muted(AppTheme::isDarkAt(this))); },
                           m_bottomBar);
    m_counter->setObjectName(QStringLiteral("deckCounter"));
    m_counter->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_counter->setWrap(false);
    bottom->addWidget(m_previous, 0, Qt::AlignVCenter);
    bottom->addWidget(m_counter, 1, Qt::AlignVCenter);
    bottom->addWidget(m_next, 0, Qt::AlignVCenter);
    column()->addWidget(m_bottomBar);

    applyTexts();
    updateBars();
    Loc::watch(this, [this] {
        applyTexts();
        updateBars();
        if (m_pager)
            m_pager->rebuild();
    });
    PagerKeys::Actions keys;
    keys.step = [this](int delta) { go(delta); };
    keys.escape = [this] {
        close();
        return true;
    };
    keys.rightToLeft = [] { return Loc::isArabic(); };
    keys.onlyWhileVisible = true;
    m_keys = new PagerKeys(this, std::move(keys));
    zq::runDetached(loadFile(QString::fromLatin1(kDeckFile)));
}

QCoro::Task<void> VavezedazeSlidesScreen::show(QWidget *context, std::function<void()> onAsk)
{
    const std::function<QWidget *()> make = [onAsk] { return new VavezedazeSlidesScreen(onAsk); };
    co_await pushOnce(context, QString::fromLatin1(kRouteName), make, kRouteTransition,
                      QStringLiteral("VavezedazeSlides"));
}

void VavezedazeSlidesScreen::closeLearningPages(Navigator *navigator)
{
    if (!navigator)
        return;
    const QStringList ours{QString::fromLatin1(VavezedazeModuleScreen::kRouteName), QString::fromLatin1(kRouteName)};
    while (navigator->canPop() && ours.contains(navigator->currentRouteName()))
        navigator->pop();
}

void VavezedazeSlidesScreen::showFile(const QByteArray &bytes)
{
    QString why;
    std::optional<learning::SlideDeck> deck = learning::SlideDeck::parse(bytes, &why);
    if (!deck) {
        showFailure(why);
        return;
    }
    showDeck(std::move(*deck));
}

void VavezedazeSlidesScreen::showFailure(const QString &why)
{
    qWarning().noquote() << "[VavezedazeSlides] The deck could not be shown:" << why;
    m_failure = why;
    m_state = State::Failed;
    showFailurePanel();
    updateBars();
    emit stateChanged();
}

void VavezedazeSlidesScreen::showDeck(learning::SlideDeck deck)
{
    m_deck = std::move(deck);
    m_index = 0;
    m_state = State::Ready;
    m_pager = new OnboardingPager(m_deck->count(), [this](int i) { return buildSlide(i); }, body());
    m_pager->setObjectName(QStringLiteral("deckPager"));
    m_pager->setTravelLook({0, 0});
    connect(m_pager, &OnboardingPager::pageChanged, this, &VavezedazeSlidesScreen::onPageChanged);
    connect(m_pager, &OnboardingPager::stepRequested, this, &VavezedazeSlidesScreen::go);
    bodyStack()->addWidget(m_pager);
    bodyStack()->setCurrentWidget(m_pager);
    updateBars();
    emit stateChanged();
}

QWidget *VavezedazeSlidesScreen::buildSlide(int i)
{
    m_dark = AppTheme::isDarkAt(this);
    QPointer<VavezedazeSlidesScreen> self(this);
    auto *view = new VavezedazeSlideView(
        learning::element(m_deck->slides, size_t(i)), m_dark, i == m_index,
        [self] {
            if (self)
                self->askAfterClosing();
        },
        [self] {
            if (self)
                self->openStudyPath();
        },
        m_pager);
    view->setObjectName(QStringLiteral("slide%1").arg(i));
    return view;
}

VavezedazeSlideView *VavezedazeSlidesScreen::slideView(int i) const
{
    return m_pager ? qobject_cast<VavezedazeSlideView *>(m_pager->pageWidget(i)) : nullptr;
}

void VavezedazeSlidesScreen::onPageChanged(int page)
{
    m_index = page;
    for (int i : m_pager->builtPages())
        if (VavezedazeSlideView *view = slideView(i))
            view->setActive(i == page);
    updateBars();
    emit indexChanged(page);
}

void VavezedazeSlidesScreen::updateBars()
{
    const bool ready = m_state == State::Ready && m_deck;
    m_progress->setVisible(ready);
    m_chapterTitle->setVisible(ready);
    m_bottomBar->setVisible(ready);
    if (!ready) {
        failureText()->setText(Loc::tr(QStringLiteral("moduleLoadFailed")));
        return;
    }
    const int count = m_deck->count();
    const int chapter = m_deck->slideChapters.value(m_index);
    m_progress->setFills(learning::chapterFills(m_deck->slideChapters, m_index, int(m_deck->chapters.size())));
    m_chapterTitle->setText(learning::localized(learning::element(m_deck->chapters, size_t(chapter)), Loc::language()));
    m_counter->setText(learning::slideCounter(m_index, count, Loc::language()));
    m_previous->setEnabled(m_index > 0);
    m_next->setEnabled(m_index + 1 < count);
}

void VavezedazeSlidesScreen::applyTexts()
{
    const QString close = Loc::tr(QStringLiteral("moduleClose"));
    m_close->setToolTip(close);
    m_close->setAccessibleName(close);
    const QString previous = Loc::tr(QStringLiteral("modulePrev"));
    m_previous->setToolTip(previous);
    m_previous->setAccessibleName(previous);
    const QString next = Loc::tr(QStringLiteral("moduleNext"));
    m_next->setToolTip(next);
    m_next->setAccessibleName(next);
    failureText()->setText(Loc::tr(QStringLiteral("moduleLoadFailed")));
}

void VavezedazeSlidesScreen::go(int delta)
{
    if (m_pager)
        m_pager->step(delta, kGoMs);
}

void VavezedazeSlidesScreen::askAfterClosing()
{
    // The picker opens over the screen that opened the deck.
    const std::function<void()> ask = m_onAsk;
    close();
    if (ask)
        ask();
}

void VavezedazeSlidesScreen::openStudyPath() { zq::runDetached(VavezedazeModuleScreen::show(this, m_onAsk)); }

bool VavezedazeSlidesScreen::handleKey(QKeyEvent *event) { return m_keys->handle(event); }

void VavezedazeSlidesScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Slides carry the brightness they were built for.
    if (event->type() == QEvent::PaletteChange) {
        update();
        if (m_pager && AppTheme::isDarkAt(this) != m_dark && !m_pager->builtPages().empty())
            m_pager->rebuild();
    }
}

void VavezedazeSlidesScreen::previewSlide(int i)
{
    if (!m_pager)
        return;
    m_pager->jumpTo(i);
    m_progress->animation()->setCurrentTime(ChapterProgress::kFillMs);
    m_progress->animation()->stop();
    if (VavezedazeSlideView *view = slideView(i))
        view->showFinished();
}
