#include "widgets/tinted_svg.h"

#include <QCache>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace {
QSvgRenderer *renderer(const QString &resource)
{
    static QHash<QString, QSvgRenderer *> renderers;
    auto it = renderers.find(resource);
    if (it == renderers.end())
        it = renderers.insert(resource, new QSvgRenderer(resource));
    return it.value();
}
} // namespace

QImage TintedSvg::render(const QString &resource, QSizeF box, const QColor &color, qreal dpr)
{
    static QCache<QString, QImage> cache(64);
    const QSize pixels(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
    if (pixels.isEmpty())
        return {};
    const QString key = QStringLiteral("%1|%2x%3|%4").arg(resource).arg(pixels.width()).arg(pixels.height()).arg(color.rgba());
    if (QImage *hit = cache.object(key))
        return *hit;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer *svg = renderer(resource);
    if (svg->isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QSizeF natural = svg->defaultSize();
        natural.scale(QSizeF(pixels), Qt::KeepAspectRatio);
        const QRectF target((pixels.width() - natural.width()) / 2, (pixels.height() - natural.height()) / 2,
                            natural.width(), natural.height());
        svg->render(&p, target);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    image.setDevicePixelRatio(dpr);
    cache.insert(key, new QImage(image));
    return image;
}

void TintedSvg::paint(QPainter *painter, const QString &resource, const QRectF &box, const QColor &color)
{
    // Rendered at the pixels it will cover, also under a scaling painter.
    const qreal deviceDpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const qreal scale = std::max(0.01, std::sqrt(std::abs(painter->worldTransform().determinant())));
    const QImage image = render(resource, box.size(), color, deviceDpr * scale);
    if (!image.isNull())
        painter->drawImage(box, image);
}
