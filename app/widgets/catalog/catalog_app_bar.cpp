/*
 * Arranges a back button, a spacer, a title column and a row of actions from the leading edge to
 * the far one. The back button and the spacer change together in refreshBack, which runs when the
 * bar is polished or shown. If the page's ability to go back changes while the bar stays visible,
 * nothing here notices, and refreshBack must be called.
 */
#include "widgets/catalog/catalog_app_bar.h"

#include "core/arabic_catalog.h"
#include "core/navigator.h"
#include "widgets/round_icon_button.h"
#include "widgets/catalog/catalog_style.h"
#include "widgets/zq_title_spacing.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CatalogAppBar::CatalogAppBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CatalogAppBar"));
    setMinimumHeight(kMinHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(0);

    m_back = new RoundIconButton(QStringLiteral("arrow_back_rounded"), QStringLiteral("رجوع"), this);
    // Stays hidden until refreshBack finds that the page can go back.
    m_back->hide();
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        // The navigator is looked up and asked again at the click, since the answer may have
        // changed after the button was shown.
        if (Navigator *navigator = Navigator::of(this); navigator && navigator->canPop())
            navigator->pop();
    });
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    m_spacer = new QWidget(this);
    m_spacer->setFixedWidth(12);
    row->addWidget(m_spacer);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new ZQText(this);
    m_title->setMaxLines(1);
    m_subtitle = new ZQText(QString(), [this] { return ArabicCatalog::ui(CatalogStyle::secondary(this), 13); }, this);
    m_subtitle->setMaxLines(1);
    m_subtitle->hide();
    // Equal stretches above and below keep the texts centred vertically, with or without the
    // subtitle.
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    m_actions = new QHBoxLayout;
    m_actions->setContentsMargins(8, 0, 0, 0);
    m_actions->setSpacing(4);
    row->addLayout(m_actions);
}

void CatalogAppBar::setTitle(const QString &text, ZQText::StyleFn style)
{
    m_title->setStyle(std::move(style));
    m_title->setText(text);
}

void CatalogAppBar::setSubtitle(const QString &text)
{
    m_subtitle->setText(text);
    m_subtitle->setVisible(!text.isEmpty());
}

// The actions row already belongs to the bar's layout, so the added widget becomes a child of the
// bar. Actions stand in the order they are added.
void CatalogAppBar::addAction(QWidget *action) { m_actions->addWidget(action, 0, Qt::AlignVCenter); }

void CatalogAppBar::refreshBack()
{
    // A title spacing of 0 is taken as the sign that a back button belongs here.
    const bool canGoBack = zqTitleSpacing(this) == 0;
    m_back->setVisible(canGoBack);
    // Without a back button the title stands the usual 20 px from the edge.
    m_spacer->setFixedWidth(canGoBack ? 4 : 20 - 8);
}

bool CatalogAppBar::event(QEvent *event)
{
    // Polished before the page's first picture is taken for its transition.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
        refreshBack();
    return QWidget::event(event);
}
