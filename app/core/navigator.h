#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class RouteTransitionOverlay;

// Announces the value a route was popped with.
class RouteResult : public QObject {
    Q_OBJECT
public:
    QVariant value;
signals:
    void popped();
};

// How a page comes in and goes out: ease-out cubic on the way in, the same
// curve played backwards on the way out. The default is every route's own.
struct RouteTransition {
    int inMs = 240;
    int outMs = 240;
    double slideFraction = 0.015; // of the height; 0: a plain fade
};

// A stack of named pages. Every push fades the page in over 240 ms with a
// small upward slide; pops play it backwards. Pushes return the popped value.
// A pushed page goes back with Escape, Alt+Left and the mouse's back button
// unless it takes them itself. A screen that throws while it is built or
// first laid out is replaced by the failure view once start-up installed it.
class Navigator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = RouteTransition{}.inMs;
    static constexpr double kSlideFraction = RouteTransition{}.slideFraction;
    using Transition = RouteTransition;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that holds this widget, or null.
    static Navigator *of(const QWidget *widget);
    // Pops the page that holds view when it is the top page and may be
    // popped; false otherwise.
    static bool popPageOf(QWidget *view);

    // Pushes a named route; completes with the value it is popped with.
    QCoro::Task<QVariant> pushNamed(QString name, QVariant arguments = {});
    // Pushes a page built by the caller (a page that has no route name);
    // the navigator owns it. Completes with the value it is popped with.
    QCoro::Task<QVariant> pushPage(QWidget *page, QString name = QString(), Transition transition = {});
    // Replaces the top page (or shows the first one).
    void pushReplacementNamed(const QString &name, const QVariant &arguments = {});
    // Replaces the whole stack with one page; every route it held completes
    // with no value.
    void replaceAllNamed(const QString &name, const QVariant &arguments = {});
    bool canPop() const { return m_entries.size() > 1; }
    void pop(const QVariant &result = {});

    int depth() const { return int(m_entries.size()); }
    QWidget *currentPage() const;
    QString currentRouteName() const;
    QStringList routeNames() const;
    bool transitionRunning() const;

    // Transition length (tests shorten it).
    static void setTransitionMsForTests(int ms);

    // How named routes become pages: the application's route table, which
    // its assembly installs. failureView gives what shows in place of a page
    // that failed, or null while there is none.
    struct Routes {
        std::function<QWidget *(const QString &name, const QVariant &arguments)> build;
        std::function<QWidget *()> failureView;
    };
    static void setRoutes(Routes routes);

signals:
    void routeChanged(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A back key that no page took (pages with a back of their own take
    // theirs) pops a pushed page.
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Entry;
    Entry &addEntry(const QString &name, const QVariant &arguments);
    Entry &addPage(QWidget *page, const QString &name, const QVariant &arguments);
    // The failure view for a route's screen that threw; rethrows while none
    // is installed.
    QWidget *failureView(const QString &name, const std::exception_ptr &error);
    // Sizes, polishes and lays out a new page; the page that holds its place
    // (itself, or the failure view when that threw).
    QWidget *layOut(QWidget *page);
    void showPage(QWidget *page, QWidget *previous, bool forward, const Transition &transition = {});
    void finishEntry(Entry &entry, const QVariant &result);

    std::vector<std::unique_ptr<Entry>> m_entries;
    RouteTransitionOverlay *m_overlay = nullptr;
    std::function<void()> m_afterTransition;
};
