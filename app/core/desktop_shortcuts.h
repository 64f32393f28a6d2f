#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QKeyEvent;

// The screen's keyboard shortcuts: Ctrl or Cmd with F, W, T, comma and R, and
// Escape. A focusable container around the screen's content: key presses that
// reach it from the focused widget inside run the bound callback; unbound
// keys go on to the enclosing views, so nested screens never block each other.
class DesktopShortcuts : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void()>;
    struct Callbacks {
        Callback onFind, onCloseTab, onNewTab, onSettings, onRefresh;
        Callback onEscape; // always given
    };

    DesktopShortcuts(QWidget *child, Callbacks callbacks, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

    // The callback a key event triggers, or null when it triggers none.
    Callback match(const QKeyEvent &event) const;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Binding {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool repeats;
        Callback callback;
    };
    void bind(Qt::Key key, const Callback &callback);

    QWidget *m_child = nullptr;
    std::vector<Binding> m_bindings;
    bool m_focusTaken = false;
};
