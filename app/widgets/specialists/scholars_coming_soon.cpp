/*
 * Shows a lock icon and one translated message in a card, centred on a page that can scroll when
 * the window is too small for it. The structure is built once, and only the message changes later,
 * when the language does.
 */
#include "widgets/specialists/scholars_coming_soon.h"

#include "core/loc.h"
#include "core/design/app_theme.h"
#include "core/design/zq_card.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "widgets/onboarding/centred_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

ScholarsComingSoon::ScholarsComingSoon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScholarsComingSoon"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = zqVerticalScrollArea(this, 0);
    outer->addWidget(scroll);

    auto *card = new ZQCard;
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->setSpacing(0);
    inner->addWidget(new ZQIconView(QStringLiteral("lock_outline"), 30, {}, card), 0, Qt::AlignHCenter);
    inner->addSpacing(20);
    m_message = new ZQText(QString(), [] { return ZQTypography::pageTitle(); }, card);
    m_message->setAlignment(Qt::AlignHCenter);
    inner->addWidget(m_message);

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    // Equal stretches above and below the card share the page's spare height, which keeps the card
    // in the middle.
    column->addStretch(1);
    column->addWidget(new CentredColumn(card, kMaxCardWidth, page));
    column->addStretch(1);
    // The page goes in last because a scroll area expects the layout to be set on the widget
    // before it takes it.
    scroll->setWidget(page);

    Loc::watch(this, [this] { m_message->setText(Loc::tr(QStringLiteral("scholarPreparing"))); });
    // Fills the message for the current language, as the label was created empty.
    m_message->setText(Loc::tr(QStringLiteral("scholarPreparing")));
}
