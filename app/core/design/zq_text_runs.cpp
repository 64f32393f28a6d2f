#include "core/design/zq_text_runs.h"

#include <QFontInfo>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace ZQTextRuns {

QVariantMap run(const QRectF &area, const QColor &color, const QFont &font)
{
    return {{QStringLiteral("area"), area}, {QStringLiteral("color"), color}, {QStringLiteral("font"), font}};
}

QVariantMap drawn(const QPainter &painter, const QRectF &area, const QColor &color, const QFont &font)
{
    const QTransform &transform = painter.transform();
    QFont scaled = font;
    const double factor = std::sqrt(std::abs(transform.determinant()));
    if (factor > 0 && std::abs(factor - 1) > 1e-3)
        scaled.setPixelSize(std::max(1, int(std::lround(QFontInfo(font).pixelSize() * factor))));
    QColor faded = color;
    faded.setAlphaF(float(color.alphaF() * painter.opacity()));
    return run(transform.mapRect(area), faded, scaled);
}

QList<Run> of(const QWidget *widget)
{
    QList<Run> out;
    const QVariantList runs = widget->property(kProperty).toList();
    for (const QVariant &v : runs) {
        const QVariantMap m = v.toMap();
        const QRectF area = m.value(QStringLiteral("area")).toRectF();
        const QColor color = m.value(QStringLiteral("color")).value<QColor>();
        if (area.isEmpty() || !color.isValid())
            continue;
        out << Run{area, color, m.value(QStringLiteral("font")).value<QFont>()};
    }
    return out;
}

} // namespace ZQTextRuns
