#include "focus_check.h"

#include <QWidget>
#include <cmath>

namespace FocusCheck {

namespace {
double lightness(QRgb c) { return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c); }
} // namespace

int changedPixels(const QImage &before, const QImage &after, const QRect &area)
{
    int changed = 0;
    const QRect inside = area.intersected(before.rect()).intersected(after.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (std::abs(lightness(before.pixel(x, y)) - lightness(after.pixel(x, y))) >= 96)
                ++changed;
    return changed;
}

bool showsFocus(QWidget *window, QWidget *target, QString *why, QRect within)
{
    const QImage shown = window->grab().toImage();
    target->clearFocus();
    const QImage unfocused = window->grab().toImage();
    target->setFocus(Qt::TabFocusReason);
    const QRect own(target->mapTo(window, QPoint(0, 0)), target->size());
    const QRect area = own.adjusted(-8, -8, 8, 8).intersected(within.isNull() ? window->rect() : within);
    const int changed = changedPixels(unfocused, shown, area);
    const int needed = own.width() + own.height();
    if (why)
        *why = QStringLiteral("%1 shows its focus in %2 pixels of the %3 needed").arg(describe(target)).arg(changed).arg(needed);
    return changed >= needed;
}

QString describe(const QWidget *widget)
{
    return widget ? QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                  : QStringLiteral("nothing");
}

} // namespace FocusCheck
