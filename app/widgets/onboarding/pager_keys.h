#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

// The keys of a full-screen row of pages, heard application-wide while the
// focus is anywhere inside the owner, also on a button that would otherwise
// move the focus with the arrows. Right and left page forward and back (the
// other way round right to left), space and down forward, up back; Escape
// goes to the owner's escape, which says whether it took the key.
// Auto-repeats and keys held with Ctrl, Alt or Meta are left alone.
class PagerKeys : public QObject {
public:
    struct Actions {
        std::function<void(int delta)> step;
        std::function<bool()> escape;
        std::function<bool()> rightToLeft;
        // Keys are heard only while the owner is shown.
        bool onlyWhileVisible = false;
    };

    PagerKeys(QWidget *owner, Actions actions);
    ~PagerKeys() override;

    // True when the key was handled.
    bool handle(QKeyEvent *event) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_owner;
    Actions m_actions;
};
