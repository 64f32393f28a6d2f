#include "core/design/zq_scroll_area.h"

#include "core/design/app_theme.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>

namespace {
constexpr int kBarWidth = 8;
constexpr int kHandleInset = 2; // from each side of the bar

// The gap above and below the handle so that its outer edge, kHandleInset
// from the panel's side, stays inside a corner of the given radius.
int cornerClearance(int radius)
{
    if (radius <= kHandleInset)
        return kHandleInset;
    const double r = radius;
    const double d = r - kHandleInset;
    return int(std::ceil(r - std::sqrt(r * r - d * d))) + 1;
}

// A thin bar: the style sheet gives its geometry (no arrow buttons, a gap
// at each end), and the handle is painted in the line colour of the
// brightness it is shown in at paint time, so it follows theme changes.
class ThinScrollBar : public QScrollBar {
public:
    ThinScrollBar(int cornerRadius, QWidget *parent) : QScrollBar(Qt::Vertical, parent)
    {
        setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; border: none; width: %1px;"
                                     " margin: %2px %3px %2px %3px; }"
                                     "QScrollBar::handle:vertical { background: transparent; min-height: 32px; }"
                                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px;"
                                     " border: none; background: none; }"
                                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {"
                                     " background: none; }")
                          .arg(kBarWidth)
                          .arg(cornerClearance(cornerRadius))
                          .arg(kHandleInset));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        if (handle.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ZQColors::border(AppTheme::isDarkAt(this)));
        const qreal radius = handle.width() / 2.0;
        p.drawRoundedRect(QRectF(handle), radius, radius);
    }
};
} // namespace

QScrollArea *zqVerticalScrollArea(QWidget *parent, int cornerRadius)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new ThinScrollBar(cornerRadius, scroll));
    scroll->setAutoFillBackground(false);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void zqUseThinScrollBar(QAbstractScrollArea *area, int cornerRadius)
{
    area->setVerticalScrollBar(new ThinScrollBar(cornerRadius, area));
}
