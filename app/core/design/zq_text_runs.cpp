#include "core/design/zq_text_runs.h"

#include <QWidget>

namespace ZQTextRuns {

QVariantMap run(const QRectF &area, const QColor &color, const QFont &font)
{
    return {{QStringLiteral("area"), area}, {QStringLiteral("color"), color}, {QStringLiteral("font"), font}};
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
