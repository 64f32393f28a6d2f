/*
 * Plays the splash animation by painting every frame from one time value. A MotionClock ticks,
 * onTick() handles the timed haptic, and the repaint asks SplashTimeline for that moment's
 * opacities and shifts. columnLayout() places the logo, letters and tagline in unscaled units;
 * sizeHint() and paintEvent() both multiply that column by scale(), so they must keep using the
 * same layout. Changes of language or window size ask for a new size and a repaint.
 */
#include "widgets/zq_splash_intro.h"

#include "core/design/zq_text_block.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "widgets/haptics.h"
#include "core/motion/motion_clock.h"
#include "core/motion/motion_math.h"
#include "widgets/motion/path_measure.h"
#include "core/motion/reduce_motion.h"
#include "widgets/motion/splash_timeline.h"
#include "widgets/motion/zq_arch_path.h"
#include "widgets/tinted_svg.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace {
// Gaps in the column's unscaled units; scale() enlarges them together with everything else.
constexpr double kLogoToLetters = 8;
constexpr double kLettersToTagline = 6;

ZQTextStyle letterStyle(QColor color) { return ZQTypography::brandLogo(color).withSize(36); }

ZQTextStyle taglineStyle(QColor color)
{
    // Multiplies the colour's existing alpha instead of replacing it, so a colour at 0.5 gives
    // 0.36.
    const QColor muted = MotionMath::atOpacity(color, color.alphaF() * 0.72);
    if (Loc::isArabic())
        return ZQTypography::arabicReading(muted).withSize(16).withWeight(400);
    return ZQTypography::tagline(muted);
}

ZQTextStyle withLetterSpacing(ZQTextStyle s, double spacing)
{
    s.letterSpacing = spacing;
    return s;
}

QString partResource(const char *name) { return QStringLiteral(":/assets/images/logo_part_%1.svg").arg(QLatin1String(name)); }
} // namespace

ZQSplashIntro::ZQSplashIntro(QColor color, ValueNotifier<bool> *skip, QWidget *parent)
    : QWidget(parent), m_color(color), m_skip(skip)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_clock = new MotionClock(SplashTimeline::kDurationMs, this);
    connect(m_clock, &MotionClock::ticked, this, [this] {
        onTick();
        update();
    });
    connect(m_clock, &MotionClock::completed, this, [this] {
        // The closing click needs haptics enabled at set-up and is left out when the intro was
        // skipped. The flag keeps a later completion from repeating it.
        if (m_hapticsRegistered && !m_clickDone && !(m_skip && m_skip->value())) {
            m_clickDone = true;
            Haptics::selectionClick();
        }
    });
    // Haptics only when animations are allowed at set-up.
    m_hapticsRegistered = !platformReducesMotion();
    if (skip)
        connect(skip, &ChangeNotifier::changed, this, [this] {
            // The notifier belongs to the caller and may be destroyed first, so it is read through
            // the QPointer.
            if (m_skip && m_skip->value())
                m_clock->setValue(1.0);
        });
    // A new language changes the tagline's text and possibly its height, so the size hint is
    // refreshed along with the accessible name and the painting.
    Loc::watch(this, [this] {
        refreshAccessibleName();
        updateGeometry();
        update();
    });
    refreshAccessibleName();
    m_clock->forwardFrom(0.0);
}

void ZQSplashIntro::setColor(QColor color)
{
    m_color = color;
    update();
}

void ZQSplashIntro::refreshAccessibleName()
{
    setAccessibleName(Loc::tr(QStringLiteral("appName")) + QStringLiteral(". ") + Loc::tr(QStringLiteral("splashTagline")));
}

void ZQSplashIntro::onTick()
{
    // Ticks rarely land exactly on the moment, so the first one at or past it fires, and the flag
    // limits it to once.
    if (m_hapticsRegistered && !m_lightImpactDone && m_clock->value() * SplashTimeline::kDurationMs >= SplashTimeline::kLightImpactAtMs) {
        m_lightImpactDone = true;
        Haptics::lightImpact();
    }
}

double ZQSplashIntro::introTime() const
{
    // With reduced motion the end time is reported whatever the clock says, so any paint shows the
    // finished frame.
    return platformReducesMotion() ? double(SplashTimeline::kDurationMs) : m_clock->value() * SplashTimeline::kDurationMs;
}

double ZQSplashIntro::scale() const
{
    const QWidget *w = window();
    return SplashTimeline::scaleFor(w ? QSizeF(w->size()) : QSizeF(390, 390));
}

ZQSplashIntro::ColumnLayout ZQSplashIntro::columnLayout() const
{
    ColumnLayout l;
    const QRectF logo = SplashTimeline::logoBox();
    const QString word = QString::fromLatin1(kWordmark);
    std::vector<double> widths;
    double wordWidth = 0, letterHeight = 0;
    // Letters are measured one at a time because each is painted separately with its own opacity
    // and shift. The tallest sets the height shared by the row.
    for (QChar ch : word) {
        ZQTextBlock block(QString(ch), withLetterSpacing(letterStyle(m_color), -0.6), font());
        block.layout(-1);
        widths.push_back(block.naturalWidth());
        wordWidth += block.naturalWidth();
        letterHeight = std::max(letterHeight, block.size().height());
    }
    ZQTextBlock tagline(Loc::tr(QStringLiteral("splashTagline")), taglineStyle(m_color), font());
    tagline.layout(logo.width(), 0, Qt::AlignHCenter, layoutDirection());
    // The widest piece sets the column width and the others are centred in it: with a logo of 200
    // and a word of 240, the logo starts at x 20 and the letters at 0.
    const double width = std::max({logo.width(), wordWidth, tagline.size().width()});
    l.logo = QRectF((width - logo.width()) / 2, 0, logo.width(), logo.height());
    double x = (width - wordWidth) / 2;
    const double lettersTop = logo.height() + kLogoToLetters;
    for (double w : widths) {
        l.letters.emplace_back(x, lettersTop, w, letterHeight);
        x += w;
    }
    const double tagTop = lettersTop + letterHeight + kLettersToTagline;
    // The tagline's box has the logo's width, the same width its height was measured with.
    // paintEvent() lays the text out again to this width, so the two must agree.
    l.tagline = QRectF((width - logo.width()) / 2, tagTop, logo.width(), tagline.size().height());
    l.size = QSizeF(width, tagTop + tagline.size().height());
    return l;
}

QSize ZQSplashIntro::sizeHint() const
{
    const QSizeF natural = columnLayout().size * scale();
    // Rounds up so that a fractional scaled size does not cut off the column's edge.
    return QSize(int(std::ceil(natural.width())), int(std::ceil(natural.height())));
}

// The enclosing window is looked up on show, since the widget may have been placed in it after
// construction. Installing the same filter again on a later show does not make it run twice.
void ZQSplashIntro::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The scale follows the window's shortest side.
    if (QWidget *w = window(); w && w != this)
        w->installEventFilter(this);
    updateGeometry();
}

bool ZQSplashIntro::eventFilter(QObject *watched, QEvent *event)
{
    // Comparing with the current window ignores resizes of one the widget has since left.
    // Returning false below lets the window still handle its own event.
    if (watched == window() && event->type() == QEvent::Resize) {
        updateGeometry();
        update();
    }
    return false;
}

void ZQSplashIntro::paintEvent(QPaintEvent *)
{
    const double t = introTime();
    const SplashTimeline::Frame f = SplashTimeline::at(t);
    const ColumnLayout l = columnLayout();
    const double s = scale();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The column, scaled about its centre, centred in the widget.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(s, s);
    // Painter transforms reach the points in reverse order: centre the column on the origin, scale
    // it, then move it to the widget's middle. In a widget 400 wide, a 200 wide column at scale
    // 1.5 has its left edge go from 0 to -100, to -150, to 50.
    p.translate(-l.size.width() / 2, -l.size.height() / 2);

    // Logo box: spines and outline, then the four parts.
    p.save();
    p.translate(l.logo.topLeft());
    const QRectF arch = SplashTimeline::archRect();
    for (const SplashTimeline::Spine &spine : SplashTimeline::spines(arch, t)) {
        QPainterPath shape;
        shape.addRoundedRect(spine.rect, 2, 2);
        // Square bottom corners.
        shape = shape.united([&] {
            QPainterPath bottom;
            // The rectangle covers the 2 px corner radius at the bottom. Limiting it to the
            // spine's height keeps it from sticking out above a spine that has only begun to grow.
            bottom.addRect(QRectF(spine.rect.left(), spine.rect.bottom() - std::min(2.0, spine.rect.height()),
                                  spine.rect.width(), std::min(2.0, spine.rect.height())));
            return bottom;
        }());
        p.fillPath(shape, MotionMath::atOpacity(m_color, spine.fillAlpha));
        p.setPen(QPen(MotionMath::atOpacity(m_color, spine.strokeAlpha), 1.1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    if (f.outlineDrawn > 0 && f.outlineOpacity > 0) {
        const PathMeasure outline(zqArchPath(arch, true));
        p.setPen(QPen(MotionMath::atOpacity(m_color, f.outlineOpacity), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // Strokes only the leading share of the path's length: 0.25 draws the first quarter. The
        // clamp keeps the end within the path.
        p.drawPath(outline.segment(0, MotionMath::clamp01(f.outlineDrawn) * outline.length()));
    }
    const QRectF part = SplashTimeline::partImageRect();
    const double unit = SplashTimeline::kUnit;
    auto drawPart = [&](const char *name, double opacity, QPointF shiftUnits) {
        if (opacity <= 0)
            return;
        // Saving and restoring confines the opacity to this part; otherwise it would carry over to
        // whatever is drawn next.
        p.save();
        p.setOpacity(opacity);
        TintedSvg::paint(&p, partResource(name), part.translated(shiftUnits * unit), m_color);
        p.restore();
    };
    drawPart("arch", f.archOpacity, {});
    drawPart("dome", f.domeOpacity, QPointF(0, f.domeShiftUnits));
    // One shift drives both sides with opposite signs, so they move as mirror images and reach
    // their places together at 0.
    drawPart("left", f.sideOpacity, QPointF(f.sideShiftUnits, 0));
    drawPart("right", f.sideOpacity, QPointF(-f.sideShiftUnits, 0));
    p.restore();

    // The wordmark stays left to right in every language.
    const QString word = QString::fromLatin1(kWordmark);
    for (int i = 0; i < word.size() && i < int(l.letters.size()); ++i) {
        // The frame's opacities and shifts are indexed by letter position, so SplashTimeline has
        // to supply one of each for every letter of kWordmark.
        const double a = f.letterOpacity[i];
        if (a <= 0)
            continue;
        // Uses the same style, spacing and font as columnLayout(), so the glyph fits the box
        // measured for it there.
        ZQTextBlock block(QString(word[i]), withLetterSpacing(letterStyle(m_color), -0.6), font());
        block.layout(-1);
        p.save();
        p.setOpacity(a);
        block.draw(&p, l.letters[i].topLeft() + QPointF(0, f.letterShiftPx[i]), m_color);
        p.restore();
    }
    if (f.taglineOpacity > 0) {
        const ZQTextStyle style = taglineStyle(m_color);
        ZQTextBlock block(Loc::tr(QStringLiteral("splashTagline")), style, font());
        block.layout(l.tagline.width(), 0, Qt::AlignHCenter, layoutDirection());
        p.save();
        p.setOpacity(f.taglineOpacity);
        // The colour comes from the tagline's style, which holds the muted shade, and the frame's
        // opacity is applied on top of it.
        block.draw(&p, l.tagline.topLeft() + QPointF(0, f.taglineShiftPx), style.colorOr(m_color));
        p.restore();
    }
}
