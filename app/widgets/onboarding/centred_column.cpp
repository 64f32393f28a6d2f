#include "widgets/onboarding/centred_column.h"

#include <QEvent>
#include <algorithm>

CentredColumn::CentredColumn(QWidget *child, int maxWidth, QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth)
{
    child->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, child->sizePolicy().verticalPolicy());
    policy.setHeightForWidth(child->hasHeightForWidth());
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
    return QWidget::event(event);
}
