#pragma once

#include "base/completion.h"
#include "core/notifier.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <memory>

class ZQSplashIntro;

// The launch flow's time limits.
struct LaunchTimings {
    int minimumMs = 2700;              // the splash shows at least this long
    int reducedMotionMinimumMs = 700;  // ... or this, with reduced motion
    int restoreLimitMs = 16000;        // waiting for the saved sign-in
    int webSessionLimitMs = 4000;      // waiting for the Google web session
    int gateLimitMs = 2000;            // waiting for each first-run gate
};

// Where the launch goes: the target, and which first-run screens come before
// it (never for a signed-in user).
struct LaunchDecision {
    QString target = QStringLiteral("/login"); // "/dashboard" or "/login"
    bool showLanguage = false;
    bool showIntroduction = false;

    // The route the splash is replaced with, and its argument: the language
    // screen, else the introduction, each continuing to the target; else the
    // target itself.
    QString route() const;
    QVariant argument() const;
    bool operator==(const LaunchDecision &) const = default;
};

// The first screen: the animated brand mark while the saved sign-in and the
// Google web session are restored and the first-run gates are read; then it
// replaces itself, once, with the route the decision names. It stays at least
// the minimum time, counted from its first frame; a tap ends that wait.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);
    ~SplashScreen() override;

    // Steps of the decision: restore, target, gates; every wait bounded.
    static QCoro::Task<LaunchDecision> decideLaunch(LaunchTimings timings);

    static LaunchTimings timings();
    static void setTimingsForTests(const LaunchTimings &timings);
    static void resetForTests();

    ZQSplashIntro *intro() const { return m_intro; }
    ValueNotifier<bool> *skipSignal() const { return m_skip; }
    // The decision has started (after the first frame).
    bool started() const { return m_started; }
    bool released() const { return m_release->isDone(); }
    bool navigated() const { return m_navigated; }
    // The minimum time chosen when the decision started (0 before).
    int minimumMs() const { return m_minimumMs; }

signals:
    // The route was replaced (tests and previews).
    void navigatedTo(const QString &route);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> checkAuthAndNavigate();
    void onTap();
    void release();
    void applyColors();

    ValueNotifier<bool> *m_skip;
    std::shared_ptr<zq::Completion> m_release = std::make_shared<zq::Completion>();
    QTimer m_minimumTimer;
    ZQSplashIntro *m_intro = nullptr;
    bool m_shown = false;
    bool m_started = false;
    bool m_navigated = false;
    int m_minimumMs = 0;
};
