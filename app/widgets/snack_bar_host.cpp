/*
 * Keeps a layer over its parent that owns at most one message and is hidden while there is none.
 * showMessage() clears the old message, adopts and places the new one and starts a timer for it; a
 * dismissal or that timer leads to removeAll(). Layout runs again when the host's size, font or
 * direction changes.
 */
#include "widgets/snack_bar_host.h"

#include "widgets/snack_bar_message.h"

#include <QEvent>
#include <QTimer>
#include <cmath>

namespace {
double &timeScale()
{
    static double scale = 1.0;
    return scale;
}
} // namespace

SnackBarHost::SnackBarHost(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SnackBarHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent)
        setGeometry(parent->rect());
    hide();
}

void SnackBarHost::setTimeScaleForTests(double scale) { timeScale() = scale; }

SnackBarHost *SnackBarHost::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<SnackBarHost *>(const_cast<QWidget *>(w)))
            return host;
        if (auto *host = w->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

void SnackBarHost::showMessage(SnackBarMessage *message, int removalDelayMs)
{
    removeAll();
    m_current = message;
    message->setParent(this);
    // A replaced message lives on until its deferred deletion, so a late signal from it must not
    // remove its successor.
    connect(message, &SnackBarMessage::dismissRequested, this, [this, guard = QPointer<SnackBarMessage>(message)] {
        if (guard && guard == m_current)
            removeAll();
    });
    raise();
    show();
    place();
    message->show();
    // The timer removes only the message it belongs to: a newer message keeps
    // its own full duration.
    const int delay = int(std::lround(removalDelayMs * timeScale()));
    QTimer::singleShot(delay, this, [this, shown = QPointer<SnackBarMessage>(message)] {
        const bool stillShown = shown && shown == m_current;
        if (stillShown)
            removeAll();
        // The pointer is null here if the message was deleted before its timer fired.
        emit messageExpired(shown, stillShown);
    });
}

void SnackBarHost::removeAll()
{
    if (SnackBarMessage *message = m_current) {
        m_current = nullptr;
        message->hide();
        // Deletion is deferred because this can run inside a signal the message itself is
        // emitting.
        message->deleteLater();
    }
    hide();
}

void SnackBarHost::place()
{
    if (!m_current)
        return;
    const int shadow = SnackBarMessage::kShadow;
    // The side margin is measured to the panel, not the widget: a 400 px host gives a box 380 wide
    // from x = 10, and its 6 px shadow margin puts the panel at 16.
    const int width = qMax(0, this->width() - 2 * (kSideMargin - shadow));
    const int height = m_current->heightForWidth(width);
    // The panel itself sits kBottomMargin above the bottom edge; the message
    // widget extends past it by its shadow margin.
    const QRect box(kSideMargin - shadow, this->height() - kBottomMargin - height + int(shadow * 1.5), width, height);
    m_current->setGeometry(box);
    // The mask cuts the layer down to the message's box, so clicks elsewhere reach the pages
    // below.
    setMask(QRegion(box));
}

void SnackBarHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool SnackBarHost::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        place();
    return QWidget::event(event);
}
