#pragma once

#include <QMargins>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class AppleInteractiveWrapper;

// A rounded card surface with hover feedback and an optional tap action
// (pressable through AppleInteractiveWrapper).
class ZQBentoTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChangeMs = 180;

    struct Options {
        std::function<void()> onTap;
        QMargins insets{20, 20, 20, 20};
        QString semanticsLabel;
    };

    ZQBentoTile(QWidget *child, Options options, QWidget *parent = nullptr);

    bool tappable() const { return bool(m_options.onTap); }
    bool hovered() const { return m_hovered; }
    bool lit() const { return m_hovered && tappable(); }
    // Fill and border the tile settles on in its current state.
    static QColor fillFor(bool lit, bool isDark);
    static QColor borderFor(bool lit, bool isDark);
    QColor currentFill() const;
    QColor currentBorder() const;
    AppleInteractiveWrapper *wrapper() const { return m_wrapper; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void settle(bool animate);

    QWidget *m_surface;
    Options m_options;
    AppleInteractiveWrapper *m_wrapper = nullptr;
    QVariantAnimation m_fill, m_border;
    bool m_hovered = false;
};
