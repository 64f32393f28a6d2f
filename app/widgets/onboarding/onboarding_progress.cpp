#include "widgets/onboarding/onboarding_progress.h"

#include "core/design/app_theme.h"
#include "core/easing.h"
#include "core/motion/reduce_motion.h"
#include "widgets/onboarding/onboarding_geometry.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

OnboardingProgress::OnboardingProgress(int count, QWidget *parent)
    : QWidget(parent), m_from(size_t(std::max(1, count)), 0.0), m_target(size_t(std::max(1, count)), 0.0)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_target[0] = m_from[0] = 1.0;
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kFillMs);
    m_animation.setEasingCurve(Easing::easeOutCubic());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

double OnboardingProgress::fill(int i) const
{
    if (i < 0 || i >= count())
        return 0;
    const size_t k = size_t(i);
    if (m_animation.state() != QAbstractAnimation::Running)
        return m_target[k];
    const double v = m_animation.currentValue().toDouble();
    return m_from[k] + (m_target[k] - m_from[k]) * v;
}

void OnboardingProgress::setPage(int page)
{
    page = std::clamp(page, 0, count() - 1);
    if (page == m_page)
        return;
    for (int i = 0; i < count(); ++i)
        m_from[size_t(i)] = fill(i);
    m_page = page;
    for (int i = 0; i < count(); ++i)
        m_target[size_t(i)] = i <= page ? 1.0 : 0.0;
    m_animation.stop();
    if (!platformReducesMotion())
        m_animation.start();
    update();
}

QRectF OnboardingProgress::segmentRect(int i) const
{
    // Equal segments, each followed by its gap.
    const double slot = double(width()) / count();
    const double w = std::max(0.0, slot - kGap);
    double x = i * slot;
    if (layoutDirection() == Qt::RightToLeft)
        x = width() - x - slot + kGap;
    return QRectF(x, (height() - kTrackHeight) / 2.0, w, kTrackHeight);
}

void OnboardingProgress::paintEvent(QPaintEvent *)
{
    const OnboardingPalette c = OnboardingPalette::of(AppTheme::isDarkAt(this));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count(); ++i) {
        const QRectF track = segmentRect(i);
        p.setBrush(c.cardOutline);
        p.drawRoundedRect(track, 2, 2);
        const double f = fill(i);
        if (f <= 0)
            continue;
        const double w = track.width() * f;
        const QRectF filled(rtl ? track.right() - w : track.left(), track.top(), w, track.height());
        p.setBrush(c.primary);
        p.drawRoundedRect(filled, std::min(2.0, w / 2), 2);
    }
}

void OnboardingProgress::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}
