#include "widgets/motion/motion_effect.h"

#include <QCoreApplication>
#include <QPainter>
#include <utility>
#include <QWidget>
#include <algorithm>

namespace {
// How many running effects hold a widget's own background back.
constexpr const char *kHeldBackCount = "zqFillHeldBack";

// The buffer of the last picture painted in parts, kept for the next one of
// the same size: a fresh one is written whole (and faults in every page of
// its memory) on every switch of page.
class SpareBuffer : public QObject {
public:
    using QObject::QObject;

    static QPixmap take(const QPixmap &like)
    {
        SpareBuffer *spare = instance();
        if (!spare || spare->m_pixmap.size() != like.size()
            || spare->m_pixmap.devicePixelRatio() != like.devicePixelRatio()
            || spare->m_pixmap.hasAlphaChannel() != like.hasAlphaChannel())
            return QPixmap();
        return std::exchange(spare->m_pixmap, QPixmap());
    }
    static void give(QPixmap pixmap)
    {
        SpareBuffer *spare = instance();
        if (spare && !pixmap.isNull() && pixmap.isDetached())
            spare->m_pixmap = std::move(pixmap);
    }

private:
    // Owned by the application, so the buffer goes while Qt is alive.
    static SpareBuffer *instance()
    {
        static QPointer<SpareBuffer> holder;
        if (!holder && QCoreApplication::instance())
            holder = new SpareBuffer(QCoreApplication::instance());
        return holder;
    }

    QPixmap m_pixmap;
};

bool fillsOpaquely(const QWidget *w)
{
    if (!w->autoFillBackground())
        return false;
    const QBrush brush = w->palette().brush(w->backgroundRole());
    return brush.style() == Qt::SolidPattern && brush.isOpaque();
}
} // namespace

MotionEffect::MotionEffect(QObject *parent) : QGraphicsEffect(parent) { setEnabled(false); }

MotionEffect::~MotionEffect()
{
    releaseFilledDescendants();
    SpareBuffer::give(std::exchange(m_repainted, QPixmap()));
}

MotionEffect *MotionEffect::on(QWidget *widget)
{
    if (auto *existing = qobject_cast<MotionEffect *>(widget->graphicsEffect()))
        return existing;
    auto *effect = new MotionEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

void MotionEffect::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    changed(m_offset, m_scale);
}

void MotionEffect::setOffset(QPointF offset)
{
    if (offset == m_offset)
        return;
    const QPointF previous = std::exchange(m_offset, offset);
    changed(previous, m_scale);
}

void MotionEffect::setScale(double scale)
{
    if (scale == m_scale)
        return;
    const double previous = std::exchange(m_scale, scale);
    changed(m_offset, previous);
}

void MotionEffect::changed(QPointF previousOffset, double previousScale)
{
    const bool identity = m_opacity >= 1.0 && m_offset.isNull() && m_scale == 1.0;
    // A step inside a running motion: the outer picture is kept, the area
    // this widget covered before and covers now is painted afresh into it,
    // and the outer widget is drawn again (which draws this one too).
    if (!identity && isEnabled()) {
        if (MotionEffect *host = pictureHost()) {
            holdBackFilledDescendants();
            auto *w = static_cast<QWidget *>(parent());
            auto *outer = static_cast<QWidget *>(host->parent());
            const QRect area = drawnArea(previousOffset, previousScale) | drawnArea(m_offset, m_scale);
            host->m_stale += area.translated(w->mapTo(outer, QPoint()));
            host->update();
            return;
        }
    }
    setEnabled(!identity);
    // Checked on every step: a descendant may appear while the effect runs.
    if (identity) {
        releaseFilledDescendants();
        m_picture = QPixmap();
        SpareBuffer::give(std::exchange(m_repainted, QPixmap()));
        m_stale = QRegion();
    } else {
        holdBackFilledDescendants();
    }
    updateBoundingRect();
    update();
}

MotionEffect *MotionEffect::pictureHost() const
{
    const auto *w = qobject_cast<const QWidget *>(parent());
    MotionEffect *host = nullptr;
    while (w && !w->isWindow()) {
        w = w->parentWidget();
        QGraphicsEffect *effect = w ? w->graphicsEffect() : nullptr;
        if (!effect || !effect->isEnabled())
            continue;
        // Only one: inside a second one the area would move with it too.
        auto *motion = qobject_cast<MotionEffect *>(effect);
        if (host || !motion || motion->m_picture.isNull())
            return nullptr;
        host = motion;
    }
    return host;
}

QRect MotionEffect::drawnArea(QPointF offset, double scale) const
{
    const auto *w = static_cast<const QWidget *>(parent());
    const QRectF rect(w->rect());
    QRectF drawn(QPointF(), rect.size() * scale);
    drawn.moveCenter(rect.center() + offset);
    // Smooth scaling of a picture at a fractional position reaches into the
    // pixel around it.
    return drawn.toAlignedRect().adjusted(-1, -1, 1, 1);
}

QList<QWidget *> MotionEffect::heldBack() const
{
    QList<QWidget *> widgets;
    for (const QPointer<QWidget> &w : m_heldBack)
        if (w)
            widgets << w;
    return widgets;
}

void MotionEffect::holdBackFilledDescendants()
{
    auto *widget = qobject_cast<QWidget *>(parent());
    if (!widget)
        return;
    const QList<QWidget *> descendants = widget->findChildren<QWidget *>();
    for (QWidget *w : descendants) {
        // A descendant another effect holds back counts too, so that it
        // fills again only once no effect draws it.
        const bool heldElsewhere = w->property(kHeldBackCount).toInt() > 0;
        if (w->isWindow() || !(fillsOpaquely(w) || heldElsewhere) || m_heldBack.contains(w))
            continue;
        w->setProperty(kHeldBackCount, w->property(kHeldBackCount).toInt() + 1);
        w->setAutoFillBackground(false);
        m_heldBack << w;
    }
}

void MotionEffect::releaseFilledDescendants()
{
    const QList<QPointer<QWidget>> held = std::exchange(m_heldBack, {});
    for (const QPointer<QWidget> &w : held) {
        if (!w)
            continue;
        const int count = w->property(kHeldBackCount).toInt() - 1;
        w->setProperty(kHeldBackCount, count > 0 ? QVariant(count) : QVariant());
        if (count > 0)
            continue; // another running effect still draws it
        w->setAutoFillBackground(true);
        w->update();
    }
}

QRectF MotionEffect::boundingRectFor(const QRectF &rect) const
{
    return rect.united(rect.translated(m_offset));
}

// Qt keeps the picture it rendered in its pixmap cache and removes it when
// the widget or a descendant is marked for repainting (its own steps are
// not counted); ours alone holding the data means it is out of date. (It is
// also out of date when the cache had no room for it: then every step
// paints the widget, as without a picture.)
bool MotionEffect::isPictureCurrent() const { return !m_picture.isNull() && !m_picture.isDetached(); }

// Paints the stale parts of the widget into a copy of the picture, as the
// whole picture is painted: on transparency, with the descendants.
void MotionEffect::repaintStaleParts()
{
    auto *w = static_cast<QWidget *>(parent());
    const QRegion stale = std::exchange(m_stale, QRegion()) & w->rect();
    if (stale.isEmpty())
        return;
    if (m_repainted.isNull()) {
        m_repainted = SpareBuffer::take(m_picture);
        if (m_repainted.isNull()) {
            m_repainted = m_picture.copy();
        } else {
            QPainter copy(&m_repainted);
            copy.setCompositionMode(QPainter::CompositionMode_Source);
            copy.drawPixmap(0, 0, m_picture);
        }
    }
    {
        QPainter clear(&m_repainted);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &r : stale)
            clear.fillRect(r.translated(-m_pictureOrigin), Qt::transparent);
    }
    // The region's top left corner goes to the offset given.
    w->render(&m_repainted, stale.boundingRect().topLeft() - m_pictureOrigin, stale, QWidget::DrawChildren);
    ++m_partsRepainted;
}

void MotionEffect::draw(QPainter *painter)
{
    if (m_opacity <= 0.0)
        return;
    if (!isPictureCurrent()) {
        m_picture = sourcePixmap(Qt::LogicalCoordinates, &m_pictureOrigin, QGraphicsEffect::NoPad);
        SpareBuffer::give(std::exchange(m_repainted, QPixmap()));
        m_stale = QRegion();
        ++m_picturesTaken;
    } else if (!m_stale.isEmpty()) {
        repaintStaleParts();
    }
    const QPixmap pixmap = m_repainted.isNull() ? m_picture : m_repainted;
    const QPoint origin = m_pictureOrigin;
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    const QPointF centre = bounds.center();
    QTransform transform;
    transform.translate(m_offset.x(), m_offset.y());
    transform.translate(centre.x(), centre.y());
    transform.scale(m_scale, m_scale);
    transform.translate(-centre.x(), -centre.y());
    painter->setWorldTransform(transform, true);
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}
