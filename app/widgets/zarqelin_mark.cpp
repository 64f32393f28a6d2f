/*
 * Paints the logo in one colour inside a square box and gives the widget the app's name for
 * assistive tools. The colour is worked out at each paint, from the set colour or else the current
 * theme, so a colour or palette change needs only a repaint.
 */
#include "widgets/zarqelin_mark.h"

#include "core/design/app_theme.h"
#include "core/loc.h"
#include "widgets/tinted_svg.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

ZarqelinMark::ZarqelinMark(double size, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(color)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(Loc::tr(QStringLiteral("appName")));
    Loc::watch(this, [this] { setAccessibleName(Loc::tr(QStringLiteral("appName"))); });
}

void ZarqelinMark::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QColor ZarqelinMark::defaultColor(bool isDark) { return ZQColors::ink(isDark); }

QColor ZarqelinMark::effectiveColor() const { return m_color.value_or(defaultColor(AppTheme::isDarkAt(this))); }

void ZarqelinMark::paint(QPainter *painter, const QRectF &box, const QColor &color)
{
    TintedSvg::paint(painter, QString::fromLatin1(kLogoResource), box, color);
}

QSize ZarqelinMark::sizeHint() const
{
    // A fractional size rounds up: 22.5 gives a 23 x 23 widget, while paintEvent still draws in
    // the exact 22.5 box.
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void ZarqelinMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(&p, QRectF(0, 0, m_size, m_size), effectiveColor());
}

void ZarqelinMark::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}
