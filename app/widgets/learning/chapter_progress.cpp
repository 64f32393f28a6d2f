#include "widgets/learning/chapter_progress.h"

#include "core/design/app_theme.h"
#include "core/design/zq_radius.h"
#include "core/easing.h"
#include "widgets/learning/learning_palette.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

ChapterProgress::ChapterProgress(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chapterProgress"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kFillMs);
    m_animation.setEasingCurve(Easing::easeOutCubic());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

double ChapterProgress::fill(int i) const
{
    if (i < 0 || i >= count())
        return 0;
    const size_t k = size_t(i);
    if (m_animation.state() != QAbstractAnimation::Running)
        return m_target[k];
    const double v = m_animation.currentValue().toDouble();
    return m_from[k] + (m_target[k] - m_from[k]) * v;
}

void ChapterProgress::setFills(std::vector<double> fills)
{
    for (double &f : fills)
        f = std::clamp(f, 0.0, 1.0);
    if (!m_set || fills.size() != m_target.size()) {
        m_set = true;
        m_animation.stop();
        m_target = fills;
        m_from = fills;
        updateGeometry();
        update();
        return;
    }
    if (fills == m_target)
        return;
    std::vector<double> shown(m_target.size());
    for (int i = 0; i < count(); ++i)
        shown[size_t(i)] = fill(i);
    m_from = std::move(shown);
    m_target = std::move(fills);
    m_animation.stop();
    m_animation.start();
    update();
}

QRectF ChapterProgress::segmentRect(int i) const
{
    const double slot = double(width()) / std::max(1, count());
    const double w = std::max(0.0, slot - kGap);
    double x = i * slot;
    if (layoutDirection() == Qt::RightToLeft)
        x = width() - x - slot + kGap;
    return QRectF(x, (height() - kTrackHeight) / 2.0, w, kTrackHeight);
}

void ChapterProgress::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDarkAt(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count(); ++i) {
        const QRectF track = segmentRect(i);
        const QPainterPath pill = ZQRadius::chipBorder().path(track);
        p.fillPath(pill, learning::track(dark));
        const double w = track.width() * fill(i);
        if (w <= 0)
            continue;
        p.save();
        p.setClipPath(pill);
        p.fillRect(QRectF(rtl ? track.right() - w : track.left(), track.top(), w, track.height()), learning::ink(dark));
        p.restore();
    }
}

void ChapterProgress::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}
