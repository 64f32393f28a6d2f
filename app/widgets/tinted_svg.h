#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// A shipped vector image drawn in one colour: every painted pixel takes the
// colour, keeping the image's own coverage (a source-in colour filter).
class TintedSvg {
public:
    // The image fitted into a w x h box (proportions kept, centred) at dpr.
    static QImage render(const QString &resource, QSizeF box, const QColor &color, qreal dpr);
    static void paint(QPainter *painter, const QString &resource, const QRectF &box, const QColor &color);
};
