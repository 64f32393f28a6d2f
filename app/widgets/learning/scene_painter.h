#pragma once

#include "core/design/zq_text_style.h"
#include "widgets/learning/scene_def.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace scene {

// The ink and paper of the two appearances (opaque).
QColor inkColor(bool dark);
QColor paperColor(bool dark);

// Draws one frame of a scene: every op at time t in list order, the scene
// space centred in the box at the largest uniform scale and clipped to it.
// Paints no background; a box without area paints nothing.
struct ScenePainter {
    const OpList *ops = nullptr;
    double t = 0;
    QColor ink = inkColor(false);
    QColor paper = paperColor(false);
    ZQTextStyle bodyStyle;   // texts without an Arabic letter
    ZQTextStyle arabicStyle; // texts with one

    // The painter's styles for an appearance: the body and Arabic display
    // tokens in the ink colour.
    static ScenePainter styled(const OpList *ops, double t, bool dark);

    void paint(QPainter &p, QSizeF size) const;

    // The font a text is set in at px logical pixels on device: the style's
    // family and fallbacks (with the Arabic faces after them, for signs such
    // as U+FDFA), weight 600, the size unrounded.
    QFont textFont(const QString &text, double px, const QPaintDevice *device) const;

    // The box a text takes when centred on centre at scale s, scene units.
    QRectF textBox(const QString &text, QPointF centre, double size, double s, const QPaintDevice *device = nullptr) const;

private:
    // Lays text out centred on (0, 0) in logical pixels; gives its box.
    QRectF layoutText(QTextLayout &layout, const QString &text, double px, const QPaintDevice *device) const;
    void drawOp(QPainter &p, const Op &op, double lw, double s) const;
    void drawText(QPainter &p, const QString &text, QPointF centre, const QColor &color, double size, double s) const;
};

} // namespace scene
