#include "core/design/zq_scroll_area.h"

#include "core/design/app_theme.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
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

// A thin bar restyled in the line colour of the brightness it is shown in.
class ThinScrollBar : public QScrollBar {
public:
    ThinScrollBar(int cornerRadius, QWidget *parent)
        : QScrollBar(Qt::Vertical, parent), m_clearance(cornerClearance(cornerRadius))
    {
        restyle();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QScrollBar::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
            restyle();
    }

private:
    void restyle()
    {
        const QColor line = ZQColors::border(AppTheme::isDarkAt(this));
        if (line == m_color)
            return;
        m_color = line;
        setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; border: none; width: %1px;"
                                     " margin: %2px %3px %2px %3px; }"
                                     "QScrollBar::handle:vertical { background: %4; border-radius: %5px;"
                                     " min-height: 32px; }"
                                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px;"
                                     " border: none; background: none; }"
                                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {"
                                     " background: none; }")
                          .arg(kBarWidth)
                          .arg(m_clearance)
                          .arg(kHandleInset)
                          .arg(line.name())
                          .arg((kBarWidth - 2 * kHandleInset) / 2));
    }

    int m_clearance;
    QColor m_color;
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
