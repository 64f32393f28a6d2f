/*
 * Shows a hint card in stages, driven by two single-shot timers that start with the widget. A
 * timeout moves m_stage on through setStage, which has build throw the old card away, make the one
 * for the new stage and then fade it in. build works from m_stage alone, so it can run again at
 * any time without changing the stage. While the stage is hidden there is no card, and the size
 * functions report zero so the hint takes no room in a layout.
 */
#include "widgets/ai_slow_load_hint.h"

#include "core/loc.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "widgets/motion/motion_effect.h"
#include "core/motion/reduce_motion.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Space kept on all four sides of the card. heightForWidth adds it and place takes it off again,
// so both must use the same value.
constexpr int kOuter = 16;

// A card of the hint: raised fill, thin border, card corners.
class HintCard : public QWidget {
public:
    explicit HintCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 1 pixel pen is centred on its path, so the half pixel inset keeps the whole line
        // inside the widget: at width 100 the path runs from 0.5 to 99.5 and the line covers 0 to
        // 100.
        const QPainterPath shape = ZQRadius::cardBorder().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.fillPath(shape, dark ? QColor(0x292929) : QColor(0xFFFFFF));
        p.setPen(QPen(dark ? QColor(0x454545) : QColor(0xDADADA), 1));
        p.drawPath(shape);
    }
};
} // namespace

AiSlowLoadHint::AiSlowLoadHint(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("AiSlowLoadHint"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_fade.setDuration(kFadeMs);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    // Each step goes to whichever card is current, so a card rebuilt in the middle of a fade
    // carries on with it.
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (m_card)
            MotionEffect::on(m_card)->setOpacity(v.toDouble());
    });
    m_waiting.setSingleShot(true);
    m_actions.setSingleShot(true);
    // Timers belong to this view: removing it stops them.
    connect(&m_waiting, &QTimer::timeout, this, [this] {
        // Options may set the waiting delay longer than the actions delay. With 5000 and 3000 the
        // actions card is up first, and this check keeps the late waiting note from replacing it.
        if (m_stage == Stage::hidden)
            setStage(Stage::waiting);
    });
    connect(&m_actions, &QTimer::timeout, this, [this] { setStage(Stage::actions); });
    // Both delays count from construction, not one after the other: with the defaults the waiting
    // note comes at 20 s and gives way to the actions at 50 s, after 30 s. A negative delay counts
    // as 0, which still fires from the event loop and not inside the constructor.
    m_waiting.start(std::max(0, m_options.waitingAfterMs));
    m_actions.start(std::max(0, m_options.actionsAfterMs));
    // Handed build and not setStage, which returns early when the stage is unchanged and would
    // leave the old texts in place.
    Loc::watch(this, [this] { build(); });
    hide();
}

double AiSlowLoadHint::cardOpacity() const
{
    if (!m_card)
        return 0.0;
    auto *effect = qobject_cast<MotionEffect *>(m_card->graphicsEffect());
    // A card without an effect is fully opaque; this is the case when reduced motion made setStage
    // skip the fade.
    return effect ? effect->opacity() : 1.0;
}

void AiSlowLoadHint::setStage(Stage stage)
{
    if (stage == m_stage)
        return;
    m_stage = stage;
    build();
    if (m_card && !platformReducesMotion()) {
        // The new card starts transparent, so it can't show at full strength before the first
        // animation step. The stop matters when the stages follow each other within kFadeMs: start
        // does nothing on an animation that is already running.
        MotionEffect::on(m_card)->setOpacity(0.0);
        m_fade.stop();
        m_fade.start();
    }
}

void AiSlowLoadHint::build()
{
    // The texts and both buttons are children of the card and go with it, so the button pointers
    // must be cleared here too.
    delete m_card;
    m_card = nullptr;
    m_restart = nullptr;
    m_more = nullptr;
    if (m_stage == Stage::hidden) {
        hide();
        updateGeometry();
        return;
    }
    auto *card = new HintCard(this);
    const auto secondary = [card] { return ZQColors::secondaryText(AppTheme::isDarkAt(card)); };
    if (m_stage == Stage::waiting) {
        card->setObjectName(QStringLiteral("ai-slow-waiting"));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        auto *icon = new ZQIconView(QStringLiteral("hourglass_bottom_rounded"), 18, {}, card);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *text = new ZQText(Loc::tr(QStringLiteral("aiSlowWaiting")), [secondary] {
            return ScholarlyFonts::outfit({.color = secondary(), .fontSize = 14, .height = 1.5});
        }, card);
        row->addWidget(text, 1);
        icon->setColor(secondary());
    } else {
        card->setObjectName(QStringLiteral("ai-slow-actions"));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        auto *text = new ZQText(Loc::tr(QStringLiteral("aiSlowHint")), [card] {
            return ScholarlyFonts::outfit({.color = ZQColors::ink(AppTheme::isDarkAt(card)), .fontSize = 14, .height = 1.55});
        }, card);
        column->addWidget(text);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        m_restart = new ZQButton(ZQButton::Variant::Filled, Loc::tr(QStringLiteral("aiRestartAction")), QString(), card);
        m_restart->setObjectName(QStringLiteral("ai-slow-restart"));
        // Expanding together with stretch 1 gives this button all the spare width, while the text
        // button beside it keeps its own.
        m_restart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(m_restart, &QPushButton::clicked, this, [this] {
            if (m_options.onRestart)
                m_options.onRestart();
        });
        m_more = new ZQButton(ZQButton::Variant::Text, Loc::tr(QStringLiteral("aiHelpMore")), QString(), card);
        m_more->setObjectName(QStringLiteral("ai-slow-more"));
        connect(m_more, &QPushButton::clicked, this, [this] {
            if (m_options.onMore)
                m_options.onMore();
        });
        buttons->addWidget(m_restart, 1);
        buttons->addWidget(m_more);
        column->addLayout(buttons);
    }
    m_card = card;
    // A child added to a parent that is already visible stays hidden until shown, which is the
    // case when one card replaces another.
    m_card->show();
    show();
    // Showing the hint at an unchanged size brings no resize event, so the card is placed by hand.
    // updateGeometry then makes the parent layout ask for the new height.
    place();
    updateGeometry();
}

int AiSlowLoadHint::heightForWidth(int width) const
{
    if (!m_card)
        return 0;
    // The same card width as in place. At 400 the card gets 368 and at 600 it stops at 440; 32 is
    // then added for the space above and below.
    const int inner = std::min(width - 2 * kOuter, kMaxWidth);
    return m_card->heightForWidth(inner) + 2 * kOuter;
}

QSize AiSlowLoadHint::sizeHint() const
{
    if (!m_card)
        return QSize(0, 0);
    const int width = kMaxWidth + 2 * kOuter;
    return QSize(width, heightForWidth(width));
}

QSize AiSlowLoadHint::minimumSizeHint() const
{
    if (!m_card)
        return QSize(0, 0);
    // Only the width has a floor, the narrowest card plus its side space; the height is left to
    // heightForWidth.
    return QSize(m_card->minimumSizeHint().width() + 2 * kOuter, 0);
}

void AiSlowLoadHint::place()
{
    if (!m_card)
        return;
    // Centres the card once the cap applies: at width 600 it is 440 wide and starts at 80. The
    // clamps keep the size from going negative in an area smaller than the outer space.
    const int inner = std::max(0, std::min(width() - 2 * kOuter, kMaxWidth));
    m_card->setGeometry((width() - inner) / 2, kOuter, inner, std::max(0, height() - 2 * kOuter));
}

void AiSlowLoadHint::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}
