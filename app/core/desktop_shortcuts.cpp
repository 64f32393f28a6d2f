#include "core/desktop_shortcuts.h"

#include <QKeyEvent>
#include <QVBoxLayout>

DesktopShortcuts::DesktopShortcuts(QWidget *child, Callbacks callbacks, QWidget *parent)
    : QWidget(parent), m_child(child)
{
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    bind(Qt::Key_F, callbacks.onFind);
    bind(Qt::Key_W, callbacks.onCloseTab);
    bind(Qt::Key_T, callbacks.onNewTab);
    bind(Qt::Key_Comma, callbacks.onSettings);
    bind(Qt::Key_R, callbacks.onRefresh);
    if (callbacks.onEscape)
        m_bindings.push_back({Qt::Key_Escape, Qt::NoModifier, true, callbacks.onEscape});
}

void DesktopShortcuts::bind(Qt::Key key, const Callback &callback)
{
    if (!callback)
        return;
    // Control and Command (Qt swaps the two names on macOS; both are bound).
    m_bindings.push_back({key, Qt::ControlModifier, false, callback});
    m_bindings.push_back({key, Qt::MetaModifier, false, callback});
}

DesktopShortcuts::Callback DesktopShortcuts::match(const QKeyEvent &event) const
{
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    for (const Binding &b : m_bindings) {
        if (event.key() != b.key || held != b.modifiers)
            continue;
        if (event.isAutoRepeat() && !b.repeats)
            return nullptr;
        return b.callback;
    }
    return nullptr;
}

bool DesktopShortcuts::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (Callback callback = match(*key)) {
            // Claiming the override turns the key into a key press that
            // travels up from the focused widget to this scope.
            key->accept();
            if (event->type() == QEvent::KeyPress)
                callback();
            return true;
        }
    }
    return QWidget::event(event);
}

void DesktopShortcuts::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The shortcuts work before the user clicks anything.
    if (!m_focusTaken) {
        m_focusTaken = true;
        setFocus(Qt::OtherFocusReason);
    }
}
