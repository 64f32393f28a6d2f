#include "core/design/zq_icon.h"

#include <QCache>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

namespace {
QString pathOf(const QString &name) { return QStringLiteral(":/assets/icons/%1.svg").arg(name); }

QSvgRenderer *renderer(const QString &name)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        auto r = std::make_shared<QSvgRenderer>(pathOf(name));
        if (!r->isValid()) {
            qWarning().noquote() << "[ZQIcon] Unknown icon" << name;
            r.reset();
        }
        it = cache.insert(name, r);
    }
    return it->get();
}

QImage rendered(const QString &name, QSize pixels, const QColor &color)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (QSvgRenderer *r = renderer(name)) {
        QPainter p(&image);
        r->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    return image;
}

// The pictures of the icons painted lately: a window paints the same few
// icons at the same sizes and colours on every frame, and rendering an SVG
// costs more than the rest of a button's paint.
constexpr qsizetype kRecentIconBytes = qsizetype(2) << 20;

QImage tinted(const QString &name, QSize pixels, const QColor &color, bool mirrored = false, qreal dpr = 1.0)
{
    static QCache<QString, QImage> recent(kRecentIconBytes);
    const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6")
                            .arg(name)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(QString::number(color.rgba64(), 16), mirrored ? QStringLiteral("m") : QString())
                            .arg(dpr);
    if (const QImage *known = recent.object(key))
        return *known;
    QImage image = rendered(name, pixels, color);
    if (mirrored)
        image = image.mirrored(true, false);
    image.setDevicePixelRatio(dpr);
    recent.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    return image;
}
} // namespace

bool ZQIcon::exists(const QString &name) { return QFile::exists(pathOf(name)); }

bool ZQIcon::followsTextDirection(const QString &name)
{
    return name.startsWith(QLatin1String("arrow_back")) || name.startsWith(QLatin1String("arrow_forward"))
        || name.startsWith(QLatin1String("chevron_")) || name.startsWith(QLatin1String("login"))
        || name.startsWith(QLatin1String("logout"));
}

QPixmap ZQIcon::pixmap(const QString &name, int size, const QColor &color, qreal dpr)
{
    const int px = qMax(1, qRound(size * dpr));
    QPixmap pm = QPixmap::fromImage(tinted(name, QSize(px, px), color));
    pm.setDevicePixelRatio(dpr);
    return pm;
}

QIcon ZQIcon::icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    for (qreal dpr : {1.0, 2.0})
        icon.addPixmap(pixmap(name, size, color, dpr));
    return icon;
}

void ZQIcon::paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color,
                   Qt::LayoutDirection direction)
{
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels(qMax(1, qRound(rect.width() * dpr)), qMax(1, qRound(rect.height() * dpr)));
    painter->drawImage(rect, tinted(name, pixels, color, direction == Qt::RightToLeft && followsTextDirection(name), dpr));
}
