#pragma once

#include "core/notifier.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class MotionClock;

// The animated logo of the splash: in 2.7 s seven book spines grow, an arch
// outline draws itself over them, the four parts of the mark fade and slide
// into place, the letters of the name rise one by one and the tagline fades
// in. Setting `skip` to true jumps to the end.
class ZQSplashIntro : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kWordmark = "Zarqelin";

    ZQSplashIntro(QColor color, ValueNotifier<bool> *skip, QWidget *parent = nullptr);

    MotionClock *clock() const { return m_clock; }
    // Intro time in ms (2700 with reduced motion).
    double introTime() const;
    double scale() const;
    QColor color() const { return m_color; }
    void setColor(QColor color);
    bool hapticsRegistered() const { return m_hapticsRegistered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The column's natural size (before scaling) and where each piece goes in it.
    struct ColumnLayout {
        QSizeF size;
        QRectF logo;
        std::vector<QRectF> letters;
        QRectF tagline;
    };
    ColumnLayout columnLayout() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTick();
    void refreshAccessibleName();

    QColor m_color;
    QPointer<ValueNotifier<bool>> m_skip;
    MotionClock *m_clock;
    bool m_hapticsRegistered = false;
    bool m_lightImpactDone = false;
    bool m_clickDone = false;
};
