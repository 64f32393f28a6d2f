#pragma once

#include <QGraphicsEffect>
#include <QList>
#include <QPointF>
#include <QPointer>

class QWidget;

// Draws a widget faded, shifted and scaled about its centre without moving it
// in its layout. Disabled while it would change nothing, so a settled widget
// draws directly. Never use it around a web view (it stops rendering there).
//
// Qt's repaint manager takes a descendant that fills its own background (the
// content of a scroll area) as covering its area, and while an effect draws
// the ancestor it repaints that area neither through the effect nor once the
// effect ends: the window kept the previous picture there. While the effect
// draws, such descendants leave their background to what lies behind them
// (the same colour), and they are repainted in full when it ends.
class MotionEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit MotionEffect(QObject *parent = nullptr);
    ~MotionEffect() override;

    void setOpacity(double opacity);
    void setOffset(QPointF offset);
    void setScale(double scale);
    double opacity() const { return m_opacity; }
    QPointF offset() const { return m_offset; }
    double scale() const { return m_scale; }

    // Installs a new effect on the widget, or gives the one already there.
    static MotionEffect *on(QWidget *widget);

    // Descendants whose own background is held back while the effect draws.
    QList<QWidget *> heldBack() const;

protected:
    QRectF boundingRectFor(const QRectF &rect) const override;
    void draw(QPainter *painter) override;

private:
    void changed();
    void holdBackFilledDescendants();
    void releaseFilledDescendants();

    double m_opacity = 1.0;
    QPointF m_offset;
    double m_scale = 1.0;
    QList<QPointer<QWidget>> m_heldBack;
};
