#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// The bundled Material Symbols, by file name under assets/icons
// ("refresh_rounded", "info_outline", ...), tinted to one colour when painted.
class ZQIcon {
public:
    static bool exists(const QString &name);
    // A size x size pixmap at the device pixel ratio, every painted pixel in color.
    static QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &name, const QColor &color, int size = 24);
    // Paints into rect; directional icons (arrows, chevrons) are mirrored when
    // direction is right to left.
    static void paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color,
                      Qt::LayoutDirection direction = Qt::LeftToRight);
    static bool followsTextDirection(const QString &name);
};
