#pragma once

#include <QGraphicsEffect>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRegion>

class QWidget;

// Draws a widget faded, shifted and scaled about its centre without moving it
// in its layout. Disabled while it would change nothing, so a settled widget
// draws directly. Never use it around a web view (it stops rendering there).
//
// A step of the motion draws the picture of the widget taken at the previous
// step again: the widget and its descendants are painted afresh only when
// one of them asked to be repainted (or moved, resized, appeared) since.
// Qt keeps its own reference to the picture it renders for an effect and
// drops it exactly then, while the effect's own steps leave it; the picture
// is current while that reference lives (see isPictureCurrent).
// A step of a motion inside another one (a card's entrance while its page
// fades in) does not count as a change of the outer widget: the outer
// effect paints only the area that motion covered afresh into its picture.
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
    // How many times the whole widget was painted for the effect.
    int picturesTaken() const { return m_picturesTaken; }
    // How many times a part of the picture was painted afresh.
    int partsRepainted() const { return m_partsRepainted; }

protected:
    QRectF boundingRectFor(const QRectF &rect) const override;
    void draw(QPainter *painter) override;

private:
    void changed(QPointF previousOffset, double previousScale);
    // The one effect drawing around this one, when it is a running motion
    // effect drawing from its picture; null otherwise.
    MotionEffect *pictureHost() const;
    // The area the widget covers when drawn with this offset and scale.
    QRect drawnArea(QPointF offset, double scale) const;
    void repaintStaleParts();
    void holdBackFilledDescendants();
    void releaseFilledDescendants();
    bool isPictureCurrent() const;

    double m_opacity = 1.0;
    QPointF m_offset;
    double m_scale = 1.0;
    QList<QPointer<QWidget>> m_heldBack;
    QPixmap m_picture;       // shared with Qt's cache while current
    QPixmap m_repainted;     // the picture with parts painted afresh
    QRegion m_stale;         // parts of the widget to paint afresh
    QPoint m_pictureOrigin;
    int m_picturesTaken = 0;
    int m_partsRepainted = 0;
};
