/*
 * Builds the failure panel once, in the constructor, from the given fields: a scroll area holds a
 * page, and the page holds a centred column with the badge, the texts and the optional parts. A
 * step list or button whose field is empty is not created, so its accessor returns null. After
 * that only the page's side margins change: resizeEvent takes them from marginFor, and
 * contentHeightForWidth uses the same function so that the height it reports matches the real
 * layout.
 */
#include "widgets/app_error_state.h"

#include "core/design/zq_scroll_area.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_text.h"
#include "widgets/ai_trouble_steps.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The 56 x 56 circle holding the panel's icon.
class IconBadge : public QWidget {
public:
    IconBadge(QString icon, QWidget *parent) : QWidget(parent), m_icon(std::move(icon)) { setFixedSize(56, 56); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ZQColors::surfaceSubtle(dark));
        p.drawEllipse(rect());
        // The 24 pixel icon sits in the middle of the 56 pixel circle, as (56 - 24) / 2 = 16.
        // Without an icon name the circle stays empty.
        if (!m_icon.isEmpty())
            ZQIcon::paint(&p, QRectF(16, 16, 24, 24), m_icon, ZQColors::ink(dark), layoutDirection());
    }

private:
    QString m_icon;
};

// Gives the three actions one height, padding and text size on top of the theme's style; colours
// and the rest stay as the theme has them.
ZQButtonStyle sized(ZQButtonStyle s, int minWidth, int weight)
{
    s.minWidth = minWidth;
    s.minHeight = 44;
    s.paddingH = 24;
    s.label = s.label.withSize(14).withWeight(weight);
    return s;
}
} // namespace

AppErrorState::AppErrorState(Fields fields, QWidget *parent) : QWidget(parent), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("AppErrorState"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = zqVerticalScrollArea(this);
    outer->addWidget(scroll);

    auto *page = new QWidget;
    m_page = page;
    page->setAutoFillBackground(false);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(kMarginH, kMarginV, kMarginH, kMarginV);
    // The equal stretches above and below centre the column in a tall area. When the content is
    // taller than the area they shrink to nothing and the page scrolls.
    pageLayout->addStretch(1);
    // Centred without an alignment flag, so the column keeps its
    // height-for-width (wrapped texts get the height they need).
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    m_column = new QWidget(page);
    m_column->setMaximumWidth(kMaxColumnWidth);
    centre->addWidget(m_column);
    centre->addStretch(1);
    pageLayout->addLayout(centre);
    pageLayout->addStretch(1);
    scroll->setWidget(page);
    // Has to come after setWidget, because QScrollArea turns the fill back on for the widget it is
    // given.
    page->setAutoFillBackground(false); // the panel has no background of its own

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new IconBadge(m_fields.icon, m_column), 0, Qt::AlignHCenter);
    column->addSpacing(20);

    m_title = new ZQText(m_fields.title, [this] {
        return ScholarlyFonts::outfit({.color = ZQColors::ink(AppTheme::isDarkAt(this)),
                                       .fontSize = 18,
                                       .fontWeight = 600,
                                       .letterSpacing = -0.2});
    }, m_column);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_message = new ZQText(m_fields.message, [this] {
        return ScholarlyFonts::outfit(
            {.color = ZQColors::secondaryText(AppTheme::isDarkAt(this)), .fontSize = 14, .height = 1.55});
    }, m_column);
    m_message->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_message);

    if (!m_fields.steps.isEmpty()) {
        column->addSpacing(20);
        m_steps = new AiTroubleSteps(m_fields.steps, m_column);
        column->addWidget(m_steps);
    }
    if (m_fields.onAction) {
        column->addSpacing(24);
        m_action = new ZQButton(ZQButton::Variant::Filled, m_fields.actionLabel, m_fields.actionIcon, m_column);
        m_action->setObjectName(QStringLiteral("errorPrimaryAction"));
        m_action->setStyleFn([](bool dark) { return sized(AppTheme::forBrightness(dark).filledButton, 200, 600); });
        // No check for an empty callback is needed: the button exists only when onAction is set,
        // and m_fields does not change after construction. The other two buttons rely on the same
        // rule.
        connect(m_action, &QPushButton::clicked, this, [this] { m_fields.onAction(); });
        column->addWidget(m_action, 0, Qt::AlignHCenter);
    }
    if (m_fields.onSecondary) {
        column->addSpacing(8);
        m_secondary = new ZQButton(ZQButton::Variant::Outlined, m_fields.secondaryLabel, QString(), m_column);
        m_secondary->setObjectName(QStringLiteral("errorSecondaryAction"));
        m_secondary->setStyleFn([](bool dark) {
            // The theme's outlined style gives the base, but text and border colours are replaced
            // here, so a change of those two in the theme does not reach this button.
            ZQButtonStyle s = sized(AppTheme::forBrightness(dark).outlinedButton, 200, 400);
            s.foreground = ZQColors::ink(dark);
            s.border = ZQColors::border(dark);
            s.borderWidth = 1;
            return s;
        });
        connect(m_secondary, &QPushButton::clicked, this, [this] { m_fields.onSecondary(); });
        column->addWidget(m_secondary, 0, Qt::AlignHCenter);
    }
    if (m_fields.onTertiary) {
        // Sits close under a primary button and further from the text or steps when there is none.
        // Only onAction decides: with just a secondary button above, the gap is 20.
        column->addSpacing(m_fields.onAction ? 6 : 20);
        m_tertiary = new ZQButton(ZQButton::Variant::Text, m_fields.tertiaryLabel, QString(), m_column);
        m_tertiary->setObjectName(QStringLiteral("errorTertiaryAction"));
        m_tertiary->setStyleFn([](bool dark) {
            ZQButtonStyle s = sized(AppTheme::forBrightness(dark).textButton, 120, 400);
            s.foreground = ZQColors::secondaryText(dark);
            return s;
        });
        connect(m_tertiary, &QPushButton::clicked, this, [this] { m_fields.onTertiary(); });
        column->addWidget(m_tertiary, 0, Qt::AlignHCenter);
    }
}

int AppErrorState::marginFor(int width) const
{
    // Side margins give way (down to kMinMarginH) before the column would
    // be narrower than its content.
    const int column = m_column->minimumSizeHint().width();
    // With a column that needs 300, a width of 400 gives 50, held to 32; 340 gives 20; 310 gives
    // 5, raised to 12, and from there on the column has to give way.
    return qBound(kMinMarginH, (width - column) / 2, kMarginH);
}

void AppErrorState::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int margin = marginFor(width());
    // Comparing the left margin is enough, since left and right are set to the same value
    // everywhere.
    if (m_page->layout()->contentsMargins().left() != margin)
        m_page->layout()->setContentsMargins(margin, kMarginV, margin, kMarginV);
}

int AppErrorState::contentHeightForWidth(int width) const
{
    const int margin = marginFor(width);
    // With a column that needs 300, a width of 360 has margins of 30 and leaves 300 for the
    // column; at 464 the margins are 32 and the column reaches its cap of 400.
    const int column = qMin(kMaxColumnWidth, width - 2 * margin);
    const int height = m_column->heightForWidth(column);
    // heightForWidth is negative when the column's layout does not depend on its width; the plain
    // size hint then gives the height.
    return (height >= 0 ? height : m_column->sizeHint().height()) + 2 * kMarginV;
}

QSize AppErrorState::sizeHint() const
{
    // The narrowest width that shows the column at its cap with full margins: 400 + 64 = 464.
    const int width = kMaxColumnWidth + 2 * kMarginH;
    return QSize(width, contentHeightForWidth(width));
}

QSize AppErrorState::minimumSizeHint() const
{
    // Matches marginFor: for a column that needs 300 this gives 324, where the margin is exactly
    // 12 and the column still fits. The height needs room for the vertical margins only, because
    // the content scrolls.
    const int width = m_column->minimumSizeHint().width() + 2 * kMinMarginH;
    return QSize(width, 2 * kMarginV);
}
