#pragma once

#include <QWidget>

class ZQText;

// What the scholars corpus shows until it opens: a centred card with a lock
// and "coming soon", scrolling when the window is short.
class ScholarsComingSoon : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCardWidth = 520;

    explicit ScholarsComingSoon(QWidget *parent = nullptr);

    ZQText *message() const { return m_message; }

private:
    ZQText *m_message = nullptr;
};
