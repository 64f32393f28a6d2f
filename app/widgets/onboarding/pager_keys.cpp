/*
 * Filters key presses for the whole application, keeps those sent to the owner or a widget inside
 * it, and turns them into steps or an escape. A key that handle takes is accepted and goes no
 * further; the rest pass on.
 */
#include "widgets/onboarding/pager_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// step, escape and rightToLeft must be set, since they are called unchecked.
PagerKeys::PagerKeys(QWidget *owner, Actions actions) : QObject(owner), m_owner(owner), m_actions(std::move(actions))
{
    qApp->installEventFilter(this);
}

PagerKeys::~PagerKeys() { qApp->removeEventFilter(this); }

bool PagerKeys::handle(QKeyEvent *event) const
{
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Asked at each key, so a change of direction takes effect at once.
    const bool rtl = m_actions.rightToLeft();
    switch (event->key()) {
    case Qt::Key_Right:
        m_actions.step(rtl ? -1 : 1);
        return true;
    case Qt::Key_Left:
        m_actions.step(rtl ? 1 : -1);
        return true;
    case Qt::Key_Space:
    case Qt::Key_Down:
        m_actions.step(1);
        return true;
    case Qt::Key_Up:
        m_actions.step(-1);
        return true;
    case Qt::Key_Escape:
        return m_actions.escape();
    default:
        return false;
    }
}

bool PagerKeys::eventFilter(QObject *watched, QEvent *event)
{
    // The type check makes the cast to QWidget valid, as an application filter also sees other
    // objects.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if ((widget == m_owner || m_owner->isAncestorOf(widget)) && (!m_actions.onlyWhileVisible || m_owner->isVisible())
            && handle(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
