/*
 * Wraps a child widget so that it behaves as a button, shrinking on press and showing a hover tint
 * and a focus ring. Mouse release, keys and assistive technology all end in activate(), which
 * emits the signal and runs the callback. Press progress lives in a clock whose ticks rescale the
 * child, while hover and focus each have an animation that the overlay reads when it paints. When
 * the wrapper is not interactive, the child is just laid out and input passes to the base class.
 */
#include "widgets/apple_interactive_wrapper.h"

#include "core/design/app_theme.h"
#include "core/motion/motion_clock.h"
#include "widgets/motion/motion_effect.h"
#include "core/motion/motion_math.h"
#include "core/motion/reduce_motion.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// A button to assistive technology, announced with its label.
class WrapperAccessible : public QAccessibleWidget {
public:
    explicit WrapperAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Button) { addControllingSignal("activated()"); }
    QString text(QAccessible::Text t) const override
    {
        // The name comes straight from the widget's accessible name, which the constructor fills
        // from the semantics label; other text kinds keep Qt's handling.
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Goes through click(), so interactivity is checked again at the time of the action. The
        // cast holds because the factory creates this interface for wrappers alone.
        if (name == pressAction())
            static_cast<AppleInteractiveWrapper *>(widget())->click();
    }
};

// Qt asks installed factories about objects of many classes, so null means "not mine" and lets the
// search go on. A wrapper that is not interactive also gets null and is not announced as a button
// here.
QAccessibleInterface *wrapperFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("AppleInteractiveWrapper") && object && object->isWidgetType()) {
        auto *w = static_cast<AppleInteractiveWrapper *>(object);
        if (w->isInteractive())
            return new WrapperAccessible(w);
    }
    return nullptr;
}

// The hover tint and focus ring, drawn over the content.
class Decoration : public QWidget {
public:
    explicit Decoration(AppleInteractiveWrapper *owner) : QWidget(owner), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const double hover = m_owner->hoverAmount(), focus = m_owner->focusAmount();
        // At rest both amounts are 0 and the overlay leaves the child untouched.
        if (hover <= 0 && focus <= 0)
            return;
        const QColor primary = AppTheme::at(m_owner).colors.primary;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect());
        // The tint reaches 5 % opacity at full hover; halfway through the fade it is 0.05 * 0.5 =
        // 0.025.
        if (hover > 0)
            p.fillPath(m_owner->corners().path(area), MotionMath::atOpacity(primary, 0.05 * hover));
        if (focus > 0) {
            QPen pen(MotionMath::atOpacity(primary, focus), 2);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The pen is 2 pixels wide and centred on the path, so an inset of 1 keeps the ring
            // inside the widget, where it is not clipped.
            p.drawPath(m_owner->corners().path(area.adjusted(1, 1, -1, -1)));
        }
    }

private:
    AppleInteractiveWrapper *m_owner;
};
} // namespace

AppleInteractiveWrapper::AppleInteractiveWrapper(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent), m_child(child), m_options(std::move(options))
{
    // The static initialiser runs once per process, so creating many wrappers installs the factory
    // a single time.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(wrapperFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_press = new MotionClock(m_options.durationMs, this);
    connect(m_press, &MotionClock::ticked, this, &AppleInteractiveWrapper::applyScale);
    m_hoverAnimation = new QVariantAnimation(this);
    m_focusAnimation = new QVariantAnimation(this);
    // Start and end are both 0, so the hover and focus amounts read as 0 before the first
    // highlight.
    for (QVariantAnimation *a : {m_hoverAnimation, m_focusAnimation}) {
        a->setStartValue(0.0);
        a->setEndValue(0.0);
        a->setDuration(kHighlightMs);
    }
    // The clock and animations above exist in either case because the scale and amount getters use
    // them without a check. Focus, cursor and overlay are for interactive wrappers.
    if (!isInteractive())
        return;
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(m_options.semanticsLabel);
    m_decoration = new Decoration(this);
    for (QVariantAnimation *a : {m_hoverAnimation, m_focusAnimation})
        connect(a, &QVariantAnimation::valueChanged, m_decoration, qOverload<>(&QWidget::update));
}

ZQCorners AppleInteractiveWrapper::corners() const { return m_options.borderRadius.value_or(ZQCorners::all(28)); }

double AppleInteractiveWrapper::currentScale() const
{
    if (platformReducesMotion())
        return 1.0;
    // Interpolates from 1 to the pressed scale: with a pressed scale of 0.96 and an eased progress
    // of 0.5 the child is drawn at 0.98.
    return 1.0 + (m_options.pressedScale - 1.0) * MotionMath::easeOutCubic(m_press->value());
}

double AppleInteractiveWrapper::hoverAmount() const { return m_hoverAnimation->currentValue().toDouble(); }
double AppleInteractiveWrapper::focusAmount() const { return m_focusAnimation->currentValue().toDouble(); }

void AppleInteractiveWrapper::applyScale() { MotionEffect::on(m_child)->setScale(currentScale()); }

void AppleInteractiveWrapper::handleTapDown()
{
    if (!isInteractive() || platformReducesMotion())
        return;
    m_press->forward();
}

void AppleInteractiveWrapper::handleTapUp()
{
    if (!isInteractive() || platformReducesMotion())
        return;
    // The release runs back with its own duration, separate from the press duration given in the
    // options.
    m_press->reverse(kReleaseMs);
}

// Activates without the press animation.
void AppleInteractiveWrapper::click()
{
    if (isInteractive())
        activate();
}

void AppleInteractiveWrapper::activate()
{
    // The desktop plays no haptic feedback; the request is still made.
    Haptics::play(m_options.haptic);
    // The signal goes out before the callback, and m_options is read after it, so a connected slot
    // must not delete the wrapper directly.
    emit activated();
    if (m_options.onTap)
        m_options.onTap();
}

void AppleInteractiveWrapper::mousePressEvent(QMouseEvent *event)
{
    if (!isInteractive() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Remembers that the press began here; a release without it is passed on and does not
    // activate.
    m_pressInside = true;
    handleTapDown();
    event->accept();
}

void AppleInteractiveWrapper::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isInteractive() || event->button() != Qt::LeftButton || !m_pressInside) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressInside = false;
    handleTapUp();
    event->accept();
    // Dragging off before letting go restores the scale but cancels the activation. The callback
    // comes last, so this handler touches no member after it.
    if (rect().contains(event->position().toPoint()))
        activate();
}

void AppleInteractiveWrapper::keyPressEvent(QKeyEvent *event)
{
    const bool activateKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space;
    // Auto-repeat is excluded so that holding a key activates once. The keypad flag is masked out
    // because the keypad's Enter key carries it; with Ctrl, Shift or another modifier the key goes
    // to the base class.
    if (isInteractive() && activateKey && !event->isAutoRepeat()
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppleInteractiveWrapper::setHighlight(QVariantAnimation *animation, bool on)
{
    const double target = on ? 1.0 : 0.0;
    animation->stop();
    if (platformReducesMotion()) {
        // With both ends at the target, the amount is right at whatever time the animation stands.
        // The repaint is requested directly instead of waiting for a value change.
        animation->setStartValue(target);
        animation->setEndValue(target);
        animation->setCurrentTime(0);
        if (m_decoration)
            m_decoration->update();
        return;
    }
    // Starting from the present value avoids a jump when the direction turns midway: leaving at
    // 0.4 fades from 0.4 to 0, still over the full duration.
    animation->setStartValue(animation->currentValue().toDouble());
    animation->setEndValue(target);
    animation->start();
}

void AppleInteractiveWrapper::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (!isInteractive())
        return;
    m_hovered = true;
    setHighlight(m_hoverAnimation, true);
}

void AppleInteractiveWrapper::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!isInteractive())
        return;
    m_hovered = false;
    setHighlight(m_hoverAnimation, false);
}

void AppleInteractiveWrapper::focusInEvent(QFocusEvent *event)
{
    // Focus that returns because the window became active is not among the accepted reasons, so
    // the ring stays off until the next keyboard move.
    QWidget::focusInEvent(event);
    // The ring marks keyboard focus; a click that focuses shows none.
    if (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason
        && event->reason() != Qt::ShortcutFocusReason)
        return;
    m_focused = true;
    setHighlight(m_focusAnimation, true);
}

void AppleInteractiveWrapper::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Focus gained by a click showed no ring, so there is nothing to fade out.
    if (!m_focused)
        return;
    m_focused = false;
    setHighlight(m_focusAnimation, false);
}

void AppleInteractiveWrapper::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_decoration) {
        m_decoration->setGeometry(rect());
        // The overlay is outside the layout, so it is resized here and raised to stay above the
        // child.
        m_decoration->raise();
    }
}
