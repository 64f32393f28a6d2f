/*
 * Stacks an icon, two texts and an optional action in a column at most 420 px wide, centred across
 * the panel. The texts look up their colours through style functions, while the icon is handed its
 * colour in event.
 */
#include "widgets/catalog/catalog_empty_state.h"

#include "core/arabic_catalog.h"
#include "core/design/zq_button.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "widgets/catalog/catalog_style.h"

#include <QEvent>
#include <QVBoxLayout>

CatalogEmptyState::CatalogEmptyState(const QString &icon, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CatalogEmptyState"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // One part of the spare height goes above and two below, so the column sits higher than the
    // middle: 300 px spare gives 100 above and 200 below.
    outer->addStretch(1);
    m_column = new QWidget(this);
    m_column->setMaximumWidth(420);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_glyph = new ZQIconView(icon, 44, std::nullopt, m_column);
    column->addWidget(m_glyph, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    m_title = new ZQText(title, [this] { return ArabicCatalog::ui(CatalogStyle::ink(this), 16, 600); }, m_column);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    m_message = new ZQText(message, [this] { return ArabicCatalog::ui(CatalogStyle::secondary(this), 14); }, m_column);
    m_message->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_message);
    outer->addWidget(m_column, 0, Qt::AlignHCenter);
    outer->addStretch(2);
}

void CatalogEmptyState::setAction(QWidget *action)
{
    // Only the latest action is remembered. A second call adds its widget under the first one and
    // does not remove it.
    m_action = action;
    action->setParent(m_column);
    // The cast holds because the constructor gives the column a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(m_column->layout());
    column->addSpacing(8);
    column->addWidget(action, 0, Qt::AlignHCenter);
}

bool CatalogEmptyState::event(QEvent *event)
{
    // Polish gives the icon its first colour before it is shown, and a palette change renews it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::Polish)
        m_glyph->setColor(CatalogStyle::muted(this));
    return QWidget::event(event);
}
