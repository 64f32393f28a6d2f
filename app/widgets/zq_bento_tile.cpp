/*
 * Draws a card whose fill and border fade between a resting and a lit state. The tile owns both
 * colour animations and settle() aims them at the state's colours; the inner surface widget paints
 * whatever values they hold at that moment. Hover changes animate, while palette and parent
 * changes jump straight to the new colours. Without a tap action the tile has no wrapper and never
 * lights up.
 */
#include "widgets/zq_bento_tile.h"

#include "core/design/app_theme.h"
#include "core/easing.h"
#include "widgets/apple_interactive_wrapper.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
class TileSurface : public QWidget {
public:
    TileSurface(ZQBentoTile *tile, QWidget *child, QMargins insets) : m_tile(tile)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(insets);
        layout->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 1 px pen is centred on the path, so the half-pixel inset keeps the whole stroke
        // inside the widget: a 100 px wide tile is outlined from 0.5 to 99.5.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = ZQRadius::cardBorder().path(area);
        p.fillPath(shape, m_tile->currentFill());
        p.setPen(QPen(m_tile->currentBorder(), 1));
        p.drawPath(shape);
    }

private:
    ZQBentoTile *m_tile;
};
} // namespace

ZQBentoTile::ZQBentoTile(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    m_surface = new TileSurface(this, child, m_options.insets);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (tappable()) {
        AppleInteractiveWrapper::Options w;
        w.onTap = m_options.onTap;
        w.pressedScale = 0.985;
        w.durationMs = 110;
        w.haptic = HapticFeedbackType::Light;
        w.borderRadius = ZQCorners::all(24);
        w.semanticsLabel = m_options.semanticsLabel;
        m_wrapper = new AppleInteractiveWrapper(m_surface, w);
        layout->addWidget(m_wrapper);
        setAttribute(Qt::WA_Hover);
    } else {
        layout->addWidget(m_surface);
    }
    for (QVariantAnimation *a : {&m_fill, &m_border}) {
        a->setDuration(kChangeMs);
        a->setEasingCurve(Easing::easeOutCubic());
        // The surface does the painting, so each animation step must repaint it and not the tile.
        connect(a, &QVariantAnimation::valueChanged, m_surface, qOverload<>(&QWidget::update));
    }
    settle(false);
}

QColor ZQBentoTile::fillFor(bool lit, bool isDark) { return lit ? ZQColors::surfaceSubtle(isDark) : ZQColors::raised(isDark); }

QColor ZQBentoTile::borderFor(bool lit, bool isDark)
{
    // At rest the border is the fill itself, so no border shows.
    return lit ? (isDark ? QColor(0x808080) : QColor(0x767676)) : fillFor(false, isDark);
}

QColor ZQBentoTile::currentFill() const { return m_fill.currentValue().value<QColor>(); }
QColor ZQBentoTile::currentBorder() const { return m_border.currentValue().value<QColor>(); }

// Without animation, both ends are set to the target and the time is moved to the end, so
// currentFill() and currentBorder() return the target at once.
void ZQBentoTile::settle(bool animate)
{
    const bool dark = AppTheme::isDarkAt(this);
    const QColor fill = fillFor(lit(), dark), border = borderFor(lit(), dark);
    for (auto [a, target] : {std::pair{&m_fill, fill}, std::pair{&m_border, border}}) {
        // Read before the values change, so a hover that reverses midway continues from the colour
        // on screen. On the first call there may be no valid value yet, and the target is used.
        const QVariant from = a->currentValue();
        a->stop();
        a->setStartValue(animate && from.isValid() ? from : QVariant(target));
        a->setEndValue(target);
        if (animate)
            a->start();
        else
            a->setCurrentTime(a->duration());
    }
    m_surface->update();
}

void ZQBentoTile::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (!tappable())
        return;
    m_hovered = true;
    settle(true);
}

void ZQBentoTile::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!tappable())
        return;
    m_hovered = false;
    settle(true);
}

void ZQBentoTile::changeEvent(QEvent *event)
{
    // The theme is looked up from the tile's place in the widget tree, so a new parent can change
    // it as much as a new palette.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        settle(false);
}
