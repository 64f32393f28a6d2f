#include "widgets/onboarding/centred_column.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <algorithm>

CentredColumn::CentredColumn(QWidget *child, int maxWidth, QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth)
{
    child->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, child->sizePolicy().verticalPolicy());
    followChildInPolicy();
}

// Layouts ask hasHeightForWidth(); a scroll area asks the size policy of its
// content instead. Asking the child lays all of its content out, which a
// column still being put together into a page does for nothing: the policy
// takes the child's answer only where a scroll area reads it.
void CentredColumn::followChildInPolicy()
{
    QWidget *parent = parentWidget();
    auto *area = parent ? qobject_cast<QAbstractScrollArea *>(parent->parentWidget()) : nullptr;
    if (!area || area->viewport() != parent)
        return;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(m_child->hasHeightForWidth());
    setSizePolicy(policy);
}

QSize CentredColumn::sizeHint() const
{
    const QSize hint = m_child->sizeHint();
    return {std::min(std::max(hint.width(), m_maxWidth), m_maxWidth), hint.height()};
}

QSize CentredColumn::minimumSizeHint() const
{
    const QSize hint = m_child->minimumSizeHint().expandedTo(m_child->minimumSize());
    return {std::min(hint.width(), m_maxWidth), hint.height()};
}

bool CentredColumn::hasHeightForWidth() const { return m_child->hasHeightForWidth(); }

int CentredColumn::heightForWidth(int width) const
{
    return m_child->heightForWidth(std::min(width, m_maxWidth));
}

void CentredColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::min(width(), m_maxWidth);
    m_child->setGeometry((width() - w) / 2, 0, w, height());
}

bool CentredColumn::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    else if (event->type() == QEvent::ParentChange)
        followChildInPolicy();
    return QWidget::event(event);
}
