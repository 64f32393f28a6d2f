/*
 * Paints a timed picture without keeping anything between paints. Each paint asks LogoArt for the
 * frame at the elapsed time and the current size, then draws it from back to front: baseline,
 * books, arch, mark. Parts that have not started yet are skipped.
 */
#include "widgets/onboarding/onboarding_logo_art.h"

#include "core/motion/motion_math.h"
#include "widgets/zarqelin_mark.h"

#include <QPainter>

using MotionMath::atOpacity;

OnboardingLogoArt::OnboardingLogoArt(QWidget *parent) : OnboardingTimeline(LogoArt::kDurationMs, parent) {}

void OnboardingLogoArt::paintEvent(QPaintEvent *)
{
    const QRectF square = LogoArt::square(size());
    if (square.width() <= 0)
        return;
    const double s = square.width();
    const LogoArt::Frame f = LogoArt::at(s, elapsedMs());
    const OnboardingPalette c = colors();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame's coordinates start at the square's top left corner, so one shift places every
    // shape.
    p.translate(square.topLeft());

    if (f.baseline.length() > 0) {
        p.setPen(QPen(atOpacity(c.primary, 0.45), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(f.baseline);
    }
    const QPen outline(atOpacity(c.primary, 0.55), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen band(atOpacity(c.primary, 0.35), 1.0);
    for (const LogoArt::Book &book : f.books) {
        // Fill first, outline second, so the fill cannot cover the inner half of the stroke.
        p.setPen(Qt::NoPen);
        p.setBrush(atOpacity(c.primary, book.fillAlpha));
        p.drawPath(book.shape);
        p.setBrush(Qt::NoBrush);
        p.setPen(outline);
        p.drawPath(book.shape);
        p.setPen(band);
        for (const QLineF &line : book.bands)
            p.drawLine(line);
    }
    if (f.archDrawn > 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(atOpacity(c.primary, 0.9), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(f.arch);
    }
    if (f.markOpacity > 0) {
        p.save();
        p.setOpacity(f.markOpacity);
        const QPointF centre = f.markBox.center();
        // Scaling works from the origin. Moving the box's centre there and back makes the mark
        // grow about its own centre.
        p.translate(centre);
        p.scale(f.markScale, f.markScale);
        p.translate(-centre);
        ZarqelinMark::paint(&p, f.markBox, c.primary);
        p.restore();
    }
}
