/*
 * Keeps a fractional position over a row of pages and derives everything else from it. Drags,
 * swipes, jumps and the animation all end in setPosition(), which has place() create, move and
 * drop pages and then announces a new nearest page. When a drag or swipe ends, settle() picks a
 * page and moves there. A new gesture has to stop the animation first, or both would write the
 * position in turn.
 */
#include "widgets/onboarding/onboarding_pager.h"

#include "widgets/motion/motion_effect.h"
#include "core/motion/motion_math.h"
#include "core/motion/reduce_motion.h"
#include "core/easing.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

// At least one page is assumed, so that m_count - 1 is a valid upper bound for the clamps. No page
// is built here; the slots stay null until place() first runs.
OnboardingPager::OnboardingPager(int count, Factory factory, QWidget *parent)
    : QWidget(parent), m_count(std::max(1, count)), m_factory(std::move(factory)), m_pages(size_t(m_count))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_animation.setEasingCurve(Easing::easeOutCubic());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setPosition(v.toDouble()); });
    m_swipeIdle.setSingleShot(true);
    m_swipeIdle.setInterval(kSwipeIdleMs);
    // Settles swipes whose end is never reported: each swipe event restarts the timer, so it fires
    // 160 ms after the last one.
    connect(&m_swipeIdle, &QTimer::timeout, this, [this] {
        if (!m_swiping)
            return;
        m_swiping = false;
        settle(0, m_swipeStart, true);
    });
}

// Null for an index outside the row and for a page that is not built at the moment.
QWidget *OnboardingPager::pageWidget(int index) const
{
    return index >= 0 && index < m_count ? m_pages[size_t(index)].data() : nullptr;
}

std::vector<int> OnboardingPager::builtPages() const
{
    std::vector<int> built;
    for (int i = 0; i < m_count; ++i)
        if (m_pages[size_t(i)])
            built.push_back(i);
    return built;
}

void OnboardingPager::setTravelLook(TravelLook look)
{
    m_look = look;
    place();
}

// With width 400, parallax 36 and position 0.25, page 0 lies at -100 - 9 = -109 and page 1 at 300
// + 27 = 327. Right to left mirrors the sign.
double OnboardingPager::pageX(double position, int index, double width, bool rightToLeft, double parallax)
{
    const double d = std::clamp(position - index, -1.0, 1.0);
    const double x = (index - position) * width - parallax * d;
    return rightToLeft ? -x : x;
}

// With fade 0.7, a page half a page away has opacity 1 - 0.35 = 0.65. The clamp stops the loss at
// one page of distance.
double OnboardingPager::pageOpacity(double position, int index, double fade)
{
    const double d = std::clamp(position - index, -1.0, 1.0);
    return 1 - fade * std::abs(d);
}

double OnboardingPager::perPixel() const
{
    // At least 1, so a pager without width does not divide by zero.
    const double w = std::max(1, width());
    return layoutDirection() == Qt::RightToLeft ? 1.0 / w : -1.0 / w;
}

void OnboardingPager::jumpTo(int page)
{
    m_animation.stop();
    setPosition(std::clamp(page, 0, m_count - 1));
}

void OnboardingPager::animateTo(int page, int durationMs)
{
    page = std::clamp(page, 0, m_count - 1);
    // A running animation would overwrite the position set below with its next value.
    m_animation.stop();
    if (durationMs <= 0 || std::abs(m_position - page) < 1e-9) {
        setPosition(page);
        return;
    }
    m_animation.setStartValue(m_position);
    m_animation.setEndValue(double(page));
    m_animation.setDuration(durationMs);
    m_animation.start();
}

void OnboardingPager::step(int delta, int durationMs)
{
    // Counts from the nearest page, not from the target of a running animation. At either end an
    // outward step changes nothing.
    const int target = std::clamp(m_page + delta, 0, m_count - 1);
    if (target == m_page)
        return;
    if (platformReducesMotion())
        jumpTo(target);
    else
        animateTo(target, durationMs);
}

void OnboardingPager::setPosition(double position)
{
    position = std::clamp(position, 0.0, double(m_count - 1));
    m_position = position;
    // Pages are placed before the signal, so a receiver of pageChanged finds the new page built.
    place();
    const int nearest = int(std::lround(position));
    if (nearest != m_page) {
        m_page = nearest;
        emit pageChanged(nearest);
    }
}

void OnboardingPager::place()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_count; ++i) {
        QPointer<QWidget> &slot = m_pages[size_t(i)];
        // A page exactly one page away is just out of view, so at rest one page exists and in
        // between two: at 1.4 pages 1 and 2. The tolerance absorbs rounding errors in the
        // position.
        const bool inView = std::abs(m_position - i) < 1.0 - 1e-6;
        if (!inView) {
            // The QPointer turns null with the delete, which marks the page as not built.
            if (slot)
                delete slot.data();
            continue;
        }
        if (!slot) {
            slot = m_factory(i);
            slot->setParent(this);
            slot->setGeometry(rect());
            // A child added to a visible parent stays hidden until shown. Before that, the pager
            // shows its pages along with itself.
            if (isVisible())
                slot->show();
        }
        slot->setGeometry(int(std::lround(pageX(m_position, i, width(), rtl, m_look.parallax))), 0, width(), height());
        // Plain pages get no effect at all: nothing to fade.
        if (m_look.fade != 0)
            MotionEffect::on(slot)->setOpacity(pageOpacity(m_position, i, m_look.fade));
    }
}

// The position stays as it is, so no pageChanged follows.
void OnboardingPager::rebuild()
{
    for (QPointer<QWidget> &slot : m_pages)
        if (slot)
            delete slot.data();
    place();
}

void OnboardingPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void OnboardingPager::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

// A swipe from 1 to 1.15 goes on to page 2, while a slow drag over the same distance returns to
// page 1. A flick at 1.2 towards higher pages rounds up to 2.
void OnboardingPager::settle(double velocity, double startPosition, bool swipe)
{
    // A quick flick, or a trackpad swipe of a tenth of a page, goes on to the
    // next page in its direction; otherwise the nearest page wins. Never more
    // than one page from where it started.
    const int from = int(std::lround(startPosition));
    int target = int(std::lround(m_position));
    const double travel = m_position - startPosition;
    // The small tolerance keeps a position that is a whole page but for rounding errors from being
    // carried one page further.
    if (std::abs(velocity) >= kFlingSpeed)
        target = velocity > 0 ? int(std::ceil(m_position - 1e-9)) : int(std::floor(m_position + 1e-9));
    else if (swipe && std::abs(travel) >= kSwipeFraction && std::abs(travel) < 0.5)
        target = travel > 0 ? from + 1 : from - 1;
    target = std::clamp(target, std::max(0, from - 1), std::min(m_count - 1, from + 1));
    if (platformReducesMotion())
        jumpTo(target);
    else
        animateTo(target, kSettleMs);
}

void OnboardingPager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->position();
    m_samples.clear();
    m_dragClock.start();
    event->accept();
}

void OnboardingPager::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF moved = event->position() - m_pressAt;
    if (!m_dragging) {
        // Clicks and mostly vertical movements do not start a drag.
        if (std::abs(moved.x()) < QApplication::startDragDistance() || std::abs(moved.x()) < std::abs(moved.y()))
            return;
        m_dragging = true;
        m_animation.stop();
        // The drag starts from wherever the animation had got to, and from the current pointer, so
        // the page does not jump by the threshold distance.
        m_pressPosition = m_position;
        m_pressAt = event->position();
    }
    // One page at a time, so the page under the pointer stays.
    const double to = m_pressPosition + (event->position().x() - m_pressAt.x()) * perPixel();
    setPosition(std::clamp(to, m_pressPosition - 1, m_pressPosition + 1));
    m_samples.emplace_back(m_dragClock.elapsed(), event->position().x());
    // Keeps about the last 80 ms, but at least two samples, so the speed is that of the final
    // movement and not of the whole drag.
    while (m_samples.size() > 2 && m_samples.back().first - m_samples.front().first > 80)
        m_samples.erase(m_samples.begin());
}

void OnboardingPager::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (!m_dragging)
        return;
    m_dragging = false;
    double velocity = 0; // pages per second, in position terms
    if (m_samples.size() >= 2) {
        // A pointer held still for 100 ms before the release also leaves the speed at 0.
        const auto &[t0, x0] = m_samples.front();
        const auto &[t1, x1] = m_samples.back();
        // Too short a span says nothing about speed.
        if (t1 - t0 >= kMinSampleSpanMs && m_dragClock.elapsed() - t1 < 100)
            velocity = (x1 - x0) / ((t1 - t0) / 1000.0) * perPixel() * width();
    }
    settle(velocity, m_pressPosition, false);
}

void OnboardingPager::wheelEvent(QWheelEvent *event)
{
    QPoint angle = event->angleDelta();
    QPoint pixels = event->pixelDelta();
    // Shift turns a plain wheel sideways.
    if (angle.x() == 0 && (event->modifiers() & Qt::ShiftModifier)) {
        angle = QPoint(angle.y(), 0);
        pixels = QPoint(pixels.y(), 0);
    }
    // Comes before the check for empty deltas, because an end event may carry no movement and
    // would otherwise be ignored.
    if (event->phase() == Qt::ScrollEnd && m_swiping) {
        event->accept();
        m_swipeIdle.stop();
        m_swiping = false;
        settle(0, m_swipeStart, true);
        return;
    }
    // Purely vertical scrolling is left to the parent.
    if (angle.x() == 0 && pixels.x() == 0) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->phase() == Qt::ScrollMomentum)
        return; // the swipe has already been settled
    // A plain wheel reports whole multiples of 120 without pixels or phase; anything else is
    // treated as a continuous swipe.
    const bool notch = pixels.isNull() && event->phase() == Qt::NoScrollPhase && angle.x() % 120 == 0;
    if (notch) {
        // Positive x scrolls towards the left.
        const int towardsLeft = angle.x() > 0 ? 1 : -1;
        emit stepRequested(layoutDirection() == Qt::RightToLeft ? towardsLeft : -towardsLeft);
        return;
    }
    if (!m_swiping) {
        m_swiping = true;
        m_animation.stop();
        m_swipeStart = m_position;
    }
    // Angles come in eighths of a degree: 60 is 7.5 degrees, hence 15 px.
    const double dx = pixels.isNull() ? angle.x() / 8.0 * 2.0 : pixels.x(); // 2 px per degree
    setPosition(m_position + dx * perPixel());
    if (event->phase() == Qt::ScrollEnd) {
        m_swipeIdle.stop();
        m_swiping = false;
        settle(0, m_swipeStart, true);
    } else {
        m_swipeIdle.start();
    }
}
