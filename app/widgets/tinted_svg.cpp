#include "widgets/tinted_svg.h"

#include <QCache>
#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <cmath>

namespace {
// Parsed images and tinted pictures. The cache belongs to the application
// object, so the renderers go while Qt is alive.
class TintedSvgCache : public QObject {
public:
    using QObject::QObject;

    QSvgRenderer *renderer(const QString &resource)
    {
        auto it = m_renderers.find(resource);
        if (it == m_renderers.end())
            it = m_renderers.insert(resource, new QSvgRenderer(resource, this));
        return it.value();
    }
    QCache<QString, QImage> images{64};

private:
    QHash<QString, QSvgRenderer *> m_renderers; // children of this object
};

TintedSvgCache &cache()
{
    static QPointer<TintedSvgCache> instance;
    if (!instance)
        instance = new TintedSvgCache(QCoreApplication::instance());
    return *instance;
}
} // namespace

QImage TintedSvg::render(const QString &resource, QSizeF box, const QColor &color, qreal dpr)
{
    QCache<QString, QImage> &images = cache().images;
    const QSize pixels(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
    if (pixels.isEmpty())
        return {};
    const QString key = QStringLiteral("%1|%2x%3|%4").arg(resource).arg(pixels.width()).arg(pixels.height()).arg(color.rgba());
    if (QImage *hit = images.object(key))
        return *hit;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer *svg = cache().renderer(resource);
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
    images.insert(key, new QImage(image));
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
