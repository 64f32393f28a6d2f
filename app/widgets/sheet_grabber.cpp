/*
 * Paints one rounded bar, centred across the widget's width, and asks the theme for light or dark
 * at every paint, so a repaint is enough to pick up a change.
 */
#include "widgets/sheet_grabber.h"

#include "core/design/app_theme.h"

#include <QPainter>

SheetGrabber::SheetGrabber(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(QString());
}

void SheetGrabber::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ZQColors::border(AppTheme::isDarkAt(this)));
    const QRectF bar((width() - kWidth) / 2.0, kTop, kWidth, kThickness);
    p.drawRoundedRect(bar, kThickness / 2.0, kThickness / 2.0);
}
