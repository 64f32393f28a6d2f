#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <vector>

// A horizontal row of full-size pages that can be dragged with the mouse, a
// touch screen or a pen, swiped on a trackpad and stepped with a horizontal
// wheel. Pages are built as they come into view and dropped once out of it,
// so each one starts afresh when it comes back. Right to left the pages run
// from the right.
class OnboardingPager : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(int index)>;

    static constexpr double kParallax = 36;    // px a page lags behind per page of travel
    static constexpr double kFade = 0.7;       // opacity lost per page of travel
    static constexpr int kSettleMs = 300;      // back to a page after a drag or swipe
    static constexpr double kFlingSpeed = 300; // px/s that carries a drag to the next page
    static constexpr double kSwipeFraction = 0.1;
    static constexpr int kSwipeIdleMs = 160;
    static constexpr int kMinSampleSpanMs = 8;

    // How a page looks while it travels: how far it lags behind the row and
    // how much opacity it loses, both per page of travel. Zero for both gives
    // plain full-width pages that slide as one row.
    struct TravelLook {
        double parallax = kParallax;
        double fade = kFade;
    };

    OnboardingPager(int count, Factory factory, QWidget *parent = nullptr);

    void setTravelLook(TravelLook look);
    TravelLook travelLook() const { return m_look; }

    int count() const { return m_count; }
    // The fractional page.
    double position() const { return m_position; }
    // The page nearest the position: the one announced by pageChanged.
    int page() const { return m_page; }
    QWidget *pageWidget(int index) const;
    std::vector<int> builtPages() const;

    // Moves to the page at once / over durationMs with ease-out cubic.
    void jumpTo(int page);
    void animateTo(int page, int durationMs);
    // Moves delta pages from the current one, staying within the pages: over
    // durationMs, or at once when the platform reduces motion.
    void step(int delta, int durationMs);
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }
    QVariantAnimation *animation() { return &m_animation; }
    // Drops every page in view and builds it again.
    void rebuild();

    // Where page `index` is drawn for a position: its left edge (including
    // the lag) and its opacity.
    static double pageX(double position, int index, double width, bool rightToLeft, double parallax = kParallax);
    static double pageOpacity(double position, int index, double fade = kFade);

signals:
    void pageChanged(int page);
    // A horizontal wheel notch asks for one page forward (1) or back (-1).
    void stepRequested(int delta);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setPosition(double position);
    void place();
    void settle(double velocity, double startPosition, bool swipe);
    // Position change per pixel moved to the right.
    double perPixel() const;

    int m_count;
    Factory m_factory;
    TravelLook m_look;
    std::vector<QPointer<QWidget>> m_pages;
    double m_position = 0;
    int m_page = 0;
    QVariantAnimation m_animation;

    // Drag state.
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressAt;
    double m_pressPosition = 0;
    std::vector<std::pair<qint64, double>> m_samples; // ms, x
    QElapsedTimer m_dragClock;

    // Trackpad swipe state.
    bool m_swiping = false;
    double m_swipeStart = 0;
    QTimer m_swipeIdle;
};
