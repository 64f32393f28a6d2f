#pragma once

#include <QGraphicsEffect>
#include <QPointF>

// Draws a widget faded, shifted and scaled about its centre without moving it
// in its layout. Disabled while it would change nothing, so a settled widget
// draws directly. Never use it around a web view (it stops rendering there).
class MotionEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit MotionEffect(QObject *parent = nullptr);

    void setOpacity(double opacity);
    void setOffset(QPointF offset);
    void setScale(double scale);
    double opacity() const { return m_opacity; }
    QPointF offset() const { return m_offset; }
    double scale() const { return m_scale; }

    // Installs a new effect on the widget, or gives the one already there.
    static MotionEffect *on(QWidget *widget);

protected:
    QRectF boundingRectFor(const QRectF &rect) const override;
    void draw(QPainter *painter) override;

private:
    void changed();

    double m_opacity = 1.0;
    QPointF m_offset;
    double m_scale = 1.0;
};
