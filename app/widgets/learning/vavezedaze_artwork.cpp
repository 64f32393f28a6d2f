/*
 * Draws the learning module's dark hero surface and the square artwork shown on it, and gives the
 * artwork its accessible description. The surface works in three layers: ink and folds painted by
 * the widget itself, the caller's child inset above them, and a border widget raised over both.
 * Resizes and inset changes go through one placement step that keeps those layers aligned. The
 * artwork is rendered to an image in device pixels with its sides faded, then painted from a cache
 * per widget, backed by one picture shared between widgets. Whether assistive tools see it depends
 * on the class name matched in the accessibility factory.
 */
#include "widgets/learning/vavezedaze_artwork.h"

#include "core/design/zq_colors.h"
#include "core/design/zq_radius.h"
#include "core/loc.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

namespace learning {

QList<QPainterPath> quietFolds(const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    QList<QPainterPath> folds;
    for (int i = 0; i < 3; ++i) {
        QPainterPath fold(QPointF((0.32 + 0.13 * i) * w, -40));
        fold.cubicTo(QPointF(0.92 * w, 0.10 * h), QPointF(0.18 * w, 0.74 * h), QPointF((1.02 + 0.08 * i) * w, 1.15 * h));
        folds << fold;
    }
    return folds;
}

double artworkEdgeOpacity(double fraction)
{
    constexpr double edge = 0.14;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // At 0.07 or 0.93 the distance to the nearer edge is 0.07, and 0.07 / 0.14 gives 0.5; at the
    // middle the quotient is about 3.6 and is clamped to 1. faded() writes the same ramp as
    // gradient stops of its own, so the two must change together.
    return std::clamp(std::min(fraction, 1.0 - fraction) / edge, 0.0, 1.0);
}

// Languages other than "en" and "ar" get the Indonesian words.
QString diagramLabel(const QString &language)
{
    QStringList parts;
    if (language == QLatin1String("en"))
        parts = {QStringLiteral("Faith"), QStringLiteral("Islam"), QStringLiteral("Ihsan"), QStringLiteral("Signs of the Hour")};
    else if (language == QLatin1String("ar"))
        parts = {QStringLiteral("الإيمان"), QStringLiteral("الإسلام"), QStringLiteral("الإحسان"), QStringLiteral("علامات الساعة")};
    else
        parts = {QStringLiteral("Iman"), QStringLiteral("Islam"), QStringLiteral("Ihsan"), QStringLiteral("Tanda-tanda kiamat")};
    return parts.join(QStringLiteral(", "));
}

} // namespace learning

// ---- surface

namespace {
const QColor kSurfaceWhite(0xFF, 0xFF, 0xFF);

// The border sits above the content and takes no pointer input.
class SurfaceBorder : public QWidget {
public:
    explicit SurfaceBorder(VavezedazeHeroSurface *surface) : QWidget(surface), m_surface(surface)
    {
        // The border covers the whole surface, so without this it would take the clicks meant for
        // the child below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ZQColors::atOpacity(kSurfaceWhite, 0.22), 1));
        p.setBrush(Qt::NoBrush);
        // The 1 px pen is centred on its path; moving the path in by half a pixel keeps the full
        // stroke inside the widget. The radius is read at each paint, so setRadius() only has to
        // ask for a repaint.
        p.drawPath(ZQCorners::all(m_surface->radius()).path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }

private:
    VavezedazeHeroSurface *m_surface;
};
} // namespace

// The child must not be null: it is reparented here, which makes the surface its owner, and the
// size methods ask it directly. place() comes last because it moves both the child and the border.
VavezedazeHeroSurface::VavezedazeHeroSurface(QWidget *child, int insets, int radius, QWidget *parent)
    : QWidget(parent), m_child(child), m_insets(insets), m_radius(radius)
{
    setObjectName(QStringLiteral("VavezedazeHeroSurface"));
    setAttribute(Qt::WA_NoSystemBackground);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_child->setParent(this);
    m_border = new SurfaceBorder(this);
    place();
}

void VavezedazeHeroSurface::setInsets(int insets)
{
    if (insets == m_insets)
        return;
    // The inset changes both the child's geometry and the height this widget asks for, so the
    // parent layout has to be told as well.
    m_insets = insets;
    place();
    updateGeometry();
}

void VavezedazeHeroSurface::setRadius(int radius)
{
    m_radius = radius;
    update();
    m_border->update();
}

int VavezedazeHeroSurface::heightForWidth(int width) const
{
    // The child is asked about the width left inside the insets. With insets of 20 and a width of
    // 300 it gets 260, and if it answers 100 the surface asks for 140.
    const int inner = std::max(0, width - 2 * m_insets);
    const int content = m_child->hasHeightForWidth() ? m_child->heightForWidth(inner) : m_child->sizeHint().height();
    return content + 2 * m_insets;
}

QSize VavezedazeHeroSurface::sizeHint() const
{
    const int width = m_child->sizeHint().width() + 2 * m_insets;
    return QSize(width, heightForWidth(width));
}

QSize VavezedazeHeroSurface::minimumSizeHint() const
{
    return QSize(m_child->minimumSizeHint().width() + 2 * m_insets, 0);
}

void VavezedazeHeroSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void VavezedazeHeroSurface::place()
{
    // The sizes stop at 0 when the surface is smaller than its two insets.
    m_child->setGeometry(m_insets, m_insets, std::max(0, width() - 2 * m_insets), std::max(0, height() - 2 * m_insets));
    m_border->setGeometry(rect());
    m_border->raise();
}

void VavezedazeHeroSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = ZQCorners::all(m_radius).path(QRectF(rect()));
    p.fillPath(shape, QColor::fromRgb(kInk));
    p.setClipPath(shape);
    p.setBrush(Qt::NoBrush);
    const QList<QPainterPath> folds = learning::quietFolds(size());
    for (int i = 0; i < folds.size(); ++i) {
        // The wide strokes are 30, 50 and 70 px at opacities 0.014, 0.020 and 0.026; each then
        // gets a 1 px line along its centre. The clip set above keeps them inside the rounded
        // corners.
        p.setPen(QPen(ZQColors::atOpacity(kSurfaceWhite, 0.014 + 0.006 * i), 30 + 20 * i, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(folds.at(i));
        p.setPen(QPen(ZQColors::atOpacity(kSurfaceWhite, 0.03), 1));
        p.drawPath(folds.at(i));
    }
}

// ---- artwork

namespace {
// The artwork alone is decoration, hidden from accessibility services; the
// hero's diagram is an image named by its label.
class ArtworkAccessible : public QAccessibleWidget {
public:
    ArtworkAccessible(QWidget *widget, bool decorative)
        : QAccessibleWidget(widget, QAccessible::Graphic), m_decorative(decorative)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = m_decorative;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        return m_decorative ? QString() : QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

private:
    bool m_decorative;
};

// Qt asks with the object's own class name first and then with those of its base classes, so the
// diagram is matched before its artwork base could mark it decorative. Returning null leaves other
// widgets to the other factories.
QAccessibleInterface *artworkFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("VavezedazeDiagram"))
        return new ArtworkAccessible(static_cast<QWidget *>(object), false);
    if (className == QLatin1String("VavezedazeArtwork"))
        return new ArtworkAccessible(static_cast<QWidget *>(object), true);
    return nullptr;
}
} // namespace

VavezedazeArtwork::VavezedazeArtwork(QWidget *parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(artworkFactory);
        return true;
    }();
    Q_UNUSED(installed);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
}

QImage VavezedazeArtwork::faded(const QSize &devicePixels)
{
    QImage out(devicePixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the areas beside a fitted picture are not drawn
    // over.
    out.fill(Qt::transparent);
    if (devicePixels.isEmpty())
        return out;
    static const QImage source(QString::fromLatin1(kAsset));
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!source.isNull()) {
        // Contain: the whole image, centred.
        const QSizeF fitted = QSizeF(source.size()).scaled(QSizeF(devicePixels), Qt::KeepAspectRatio);
        const QRectF target(QPointF((devicePixels.width() - fitted.width()) / 2, (devicePixels.height() - fitted.height()) / 2),
                            fitted);
        p.drawImage(target, source);
    }
    // Fade the outer 14 % of each side: top to bottom, then start to end.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    const auto fade = [&p, devicePixels](QPointF from, QPointF to) {
        QLinearGradient g(from, to);
        g.setColorAt(0, Qt::transparent);
        g.setColorAt(0.14, Qt::black);
        g.setColorAt(0.86, Qt::black);
        g.setColorAt(1, Qt::transparent);
        p.fillRect(QRect(QPoint(0, 0), devicePixels), g);
    };
    fade(QPointF(0, 0), QPointF(0, devicePixels.height()));
    fade(QPointF(0, 0), QPointF(devicePixels.width(), 0));
    return out;
}

void VavezedazeArtwork::paintEvent(QPaintEvent *)
{
    const int side = std::min(width(), height());
    if (side <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    // The picture is made in physical pixels to stay sharp: a side of 280 at a ratio of 1.5 gives
    // 420.
    const QSize device(int(std::lround(side * dpr)), int(std::lround(side * dpr)));
    if (m_cache.size() != device) {
        // Every page that shows the artwork makes a new one, mostly at the
        // size of the one before: the last picture made is kept for them.
        static QImage last;
        if (last.size() != device || last.devicePixelRatio() != dpr) {
            last = faded(device);
            last.setDevicePixelRatio(dpr);
        }
        // QImage shares its pixels between copies, so this costs no second picture.
        m_cache = last;
    }
    QPainter p(this);
    p.drawImage(QPointF((width() - side) / 2.0, (height() - side) / 2.0), m_cache);
}

VavezedazeDiagram::VavezedazeDiagram(QWidget *parent) : VavezedazeArtwork(parent)
{
    setAccessibleName(learning::diagramLabel(Loc::language()));
    // The name is text in one language, so it is set again when the language changes.
    Loc::watch(this, [this] { setAccessibleName(learning::diagramLabel(Loc::language())); });
}
