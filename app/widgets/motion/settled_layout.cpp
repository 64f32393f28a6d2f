#include "widgets/motion/settled_layout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {
// Each pass climbs one level at least (a layout settled asks its parent's
// layout again); deeper trees than this are left to the event loop.
constexpr int kMaxPasses = 32;

class RequestCounter : public QObject {
public:
    int delivered = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::PolishRequest || event->type() == QEvent::LayoutRequest)
            ++delivered;
        return false;
    }
};
} // namespace

void showSettled(QWidget *widget)
{
    widget->show();
    if (!widget->isVisible())
        return;
    RequestCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (counter.delivered == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}
