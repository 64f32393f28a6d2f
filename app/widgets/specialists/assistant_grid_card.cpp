/*
 * Builds one assistant card once and afterwards only rewrites its words. The agent's status and
 * the references callback are read in the constructor and decide which child widgets exist, so the
 * caption and the references button can stay null for the card's whole life. Clicks run the
 * callbacks handed in, and the card itself opens nothing. A language change runs applyTexts()
 * again, which refills the title, the caption, the tooltips and the accessible names without
 * rebuilding the layout.
 */
#include "widgets/specialists/assistant_grid_card.h"

#include "core/arabic_ui_labels.h"
#include "core/loc.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "widgets/zq_ink_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const QColor kWhite(0xFF, 0xFF, 0xFF);

// Starts from the theme's filled button, so whatever is not overwritten here still follows light
// or dark. With no padding, the minimum size alone makes room around the 24 px icon: a 48 px
// button leaves 12 px on each side of it.
ZQButtonStyle iconButtonStyle(bool dark, int width, QColor fill, QColor foreground)
{
    ZQButtonStyle s = AppTheme::forBrightness(dark).filledButton;
    s.fill = fill;
    s.foreground = foreground;
    s.minWidth = width;
    s.minHeight = AssistantGridCard::kButtonHeight;
    s.paddingH = 0;
    s.paddingV = 0;
    s.iconSize = 24;
    return s;
}
} // namespace

AssistantGridCard::AssistantGridCard(AgentModel agent, std::function<void()> onOpen, std::function<void()> onReferences,
                                     QWidget *parent)
    : QWidget(parent), m_agent(std::move(agent)), m_onOpen(std::move(onOpen)), m_onReferences(std::move(onReferences))
{
    setObjectName(QStringLiteral("AssistantGridCard"));
    // Read from m_agent because the parameter has already been moved from. The value is fixed
    // here, and the widgets built below are not rebuilt for another status.
    const bool soon = comingSoon();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the one after the buttons share the spare height, so title and buttons stay
    // in the middle when the row makes the card taller than it needs.
    column->addStretch(1);
    m_title = new ZQText(QString(), [] { return ZQTypography::screenTitle(kWhite).withHeight(1.25); }, content);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setMaxLines(2);
    column->addWidget(m_title);
    if (soon) {
        column->addSpacing(8);
        m_caption = new ZQText(QString(), [] { return ZQTypography::caption(ZQColors::atOpacity(kWhite, 0.7)); }, content);
        m_caption->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_caption);
    }
    column->addSpacing(20);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_open = new ZQButton(ZQButton::Variant::Filled, QString(),
                          soon ? QStringLiteral("lock_rounded") : QStringLiteral("chat_bubble_outline"), content);
    m_open->setObjectName(QStringLiteral("assistantOpen"));
    // The lambda holds a copy of `soon`, not the card, and takes the brightness as an argument, so
    // it can be asked again for either theme.
    m_open->setStyleFn([soon](bool dark) {
        return soon ? iconButtonStyle(dark, kOpenWidth, ZQColors::atOpacity(kWhite, 0.14), kWhite)
                    : iconButtonStyle(dark, kOpenWidth, kWhite, QColor(0x171717));
    });
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_onOpen)
            m_onOpen();
    });
    buttons->addWidget(m_open);
    // The member is tested, since the parameter was moved into it. A coming-soon card gets no
    // references button even when a callback was given.
    if (!soon && m_onReferences) {
        m_references = new ZQButton(ZQButton::Variant::Filled, QString(), QStringLiteral("menu_book_outlined"), content);
        m_references->setObjectName(QStringLiteral("assistantReferences"));
        m_references->setStyleFn([](bool dark) {
            return iconButtonStyle(dark, kButtonHeight, ZQColors::atOpacity(kWhite, 0.12), kWhite);
        });
        connect(m_references, &QPushButton::clicked, this, [this] {
            if (m_onReferences)
                m_onReferences();
        });
        buttons->addWidget(m_references);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);

    ZQInkCard::Options options;
    options.watermark = ArabicUiLabels::forAgent(m_agent.agentId, m_agent.titleArabic);
    options.insets = QMargins(24, 24, 24, 24);
    m_card = new ZQInkCard(content, options, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    // The watch covers later language changes only as far as this code relies on it; the direct
    // call below gives the first texts to widgets that were created empty.
    Loc::watch(this, [this] { applyTexts(); });
    applyTexts();
}

bool AssistantGridCard::comingSoon() const { return m_agent.status == QLatin1String(AgentModel::kComingSoon); }

QString AssistantGridCard::actionLabel() const
{
    return comingSoon() ? Loc::tr(QStringLiteral("comingSoon"))
                        : Loc::tr(QStringLiteral("openNamedAI"), {Loc::text(m_agent.title())});
}

void AssistantGridCard::applyTexts()
{
    const QString title = Loc::text(m_agent.title());
    m_title->setText(title);
    if (m_caption)
        m_caption->setText(Loc::tr(QStringLiteral("comingSoon")));
    // The open button shows just an icon, so its meaning reaches the user through the tooltip and
    // the accessible name.
    const QString action = actionLabel();
    m_open->setToolTip(action);
    m_open->setAccessibleName(action);
    if (m_references) {
        const QString references = Loc::tr(QStringLiteral("viewReferences")) + QLatin1Char(' ') + title;
        m_references->setToolTip(references);
        m_references->setAccessibleName(references);
    }
}
