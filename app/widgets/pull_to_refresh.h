#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QShortcut;
class QWheelEvent;

// Pull to refresh as a desktop has it: scrolling up with the wheel or a
// touchpad while a list is already at its top pulls a round indicator down
// from the host's top edge; pulled far enough, it runs the refresh and spins
// until that ends. F5 does the same while the keyboard is on the screen (the
// shell keeps Ctrl+R for itself). A pull that stops short goes back. The
// indicator is this widget, floating at the top centre of its host, the area
// that holds the list.
class PullToRefresh : public QWidget {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<void>()>;

    static constexpr int kSize = 40;           // the indicator's circle
    static constexpr int kDisplacement = 40;   // its top edge below the host's while it spins
    static constexpr double kTriggerPx = 96;   // the pull that starts a refresh
    static constexpr double kWheelStepPx = 48; // the pull of one wheel notch
    static constexpr int kReleaseMs = 300;     // a wheel that stops this long lets go
    static constexpr int kSnapMs = 150;        // a short pull going back
    static constexpr int kScaleMs = 200;       // the indicator shrinking away at the end
    static constexpr int kTurnMs = 1000;       // one turn of the spinning arc
    static constexpr int kLimitMs = 30000;     // the indicator waits no longer for a refresh
    static constexpr Qt::Key kKey = Qt::Key_F5;

    // keyScope: the screen whose keyboard focus F5 may come from (the host
    // when none is given).
    PullToRefresh(QWidget *host, Refresh work, QWidget *keyScope = nullptr);

    // A list that pulls when scrolled up at its top.
    void watch(QAbstractScrollArea *list);
    // A view that does not scroll (an empty page): always at its top.
    void watch(QWidget *view);

    // Runs the refresh with the indicator spinning; nothing while one runs.
    void refresh();
    bool refreshing() const { return m_refreshing; }
    // The pull so far, 1 at the distance that starts a refresh.
    double pull() const { return m_pull / kTriggerPx; }

    // The indicator's box in its host for a pull fraction: hidden above the
    // top edge at 0, kDisplacement below it from 1 on.
    static QRect indicatorRect(int hostWidth, double fraction);
    // The arc drawn while pulling, in degrees.
    static double sweepDegrees(double fraction);
    // The pull a wheel event adds (negative: pushes back), in pixels.
    static double pullOf(const QWheelEvent &event);

signals:
    void refreshStarted();
    void refreshFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // True when the wheel event was taken as a pull.
    bool wheel(QWheelEvent *event, bool atTop);
    QCoro::Task<void> run();
    void setPull(double px);
    void letGo();
    void place();
    bool keyAllowed() const;

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_keyScope;
    Refresh m_refresh;
    QShortcut *m_key = nullptr;
    QTimer m_release;
    QVariantAnimation m_back;  // pull going back, or the indicator shrinking
    QVariantAnimation m_spin;
    double m_pull = 0;
    double m_scale = 1;
    bool m_shrinking = false; // m_back shrinks the indicator rather than the pull
    bool m_refreshing = false;
};
