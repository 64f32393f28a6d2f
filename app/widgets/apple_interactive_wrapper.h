#pragma once

#include "core/design/zq_radius.h"
#include "widgets/haptics.h"

#include <QWidget>
#include <functional>
#include <optional>

class MotionClock;
class QVariantAnimation;

// Makes any view a pressable control: shrinks slightly while pressed, tints on
// hover, shows a focus ring, activates on Enter and Space, shows the pointing
// hand and is a button to assistive technology. Without an action it is inert.
// With reduced motion nothing scales and the highlights switch at once.
class AppleInteractiveWrapper : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReleaseMs = 140;
    static constexpr int kHighlightMs = 110;

    struct Options {
        std::function<void()> onTap;
        double pressedScale = 0.97;
        int durationMs = 110;
        HapticFeedbackType haptic = HapticFeedbackType::Light;
        std::optional<ZQCorners> borderRadius; // 28 on every corner when unset
        QString semanticsLabel;
    };

    AppleInteractiveWrapper(QWidget *child, Options options, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    bool isInteractive() const { return bool(m_options.onTap); }
    // Scale the content is drawn at now.
    double currentScale() const;
    bool hovered() const { return m_hovered; }
    bool focused() const { return m_focused; }
    // Opacity of the hover tint and of the focus ring now (0..1 of their full look).
    double hoverAmount() const;
    double focusAmount() const;
    MotionClock *pressClock() const { return m_press; }
    ZQCorners corners() const;
    // Runs the action as a completed tap would (no-op when inert).
    void click();

signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void activate();
    void handleTapDown();
    void handleTapUp();
    void applyScale();
    void setHighlight(QVariantAnimation *animation, bool on);

    QWidget *m_child;
    Options m_options;
    MotionClock *m_press;
    QVariantAnimation *m_hoverAnimation;
    QVariantAnimation *m_focusAnimation;
    QWidget *m_decoration = nullptr;
    bool m_hovered = false;
    bool m_focused = false;
    bool m_pressInside = false;
};
