#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QWebEngineView;
class QWindow;

// Drives the application's window as a user would: presses the mouse on what
// lies under the pointer and types into what has the keyboard focus, both
// through the window system's event path, and waits for what the user would
// see, each wait with a limit. Work goes in named steps; the first step that
// fails ends the run: it names itself and leaves a screenshot of the window
// ("<prefix>-<step>.png" in the working folder). After a failure every call
// does nothing and answers false or null.
class UserDriver {
public:
    static constexpr int kLimitMs = 20000;
    // How long a press waits for what covers its target to go.
    static constexpr int kCoverLimitMs = 5000;

    UserDriver(QWidget *window, QString screenshotPrefix);

    // Scales every limit (the sanitized build runs a few times slower).
    void setLimitScale(double scale) { m_scale = scale; }
    // Starts a step: later failures carry its name.
    void step(const QString &name);
    bool failed() const { return !m_failure.isEmpty(); }
    // "<step>: <why>", empty while nothing failed.
    QString failure() const { return m_failure; }
    // Ends the run at the current step.
    void fail(const QString &why);

    // Waits until the condition holds; fails the step with `what` after the limit.
    bool waitUntil(const QString &what, const std::function<bool()> &condition, int limitMs = kLimitMs);
    // A widget with this object name that the user sees (shown, with some of
    // it inside its window), in any window of the application; waits for one.
    QWidget *widget(const QString &objectName, int limitMs = kLimitMs);
    // A shown widget whose text (its "text" property) contains `text`.
    QWidget *widgetWithText(const QString &text, int limitMs = kLimitMs);
    // A shown widget that the predicate accepts; `what` names it in a failure.
    QWidget *widgetWhere(const QString &what, const std::function<bool(QWidget *)> &matches, int limitMs = kLimitMs);
    // Whether such a widget is shown now.
    static bool shows(const QString &objectName);
    static bool showsText(const QString &text);
    // The shown widget with this object name now, or null.
    static QWidget *visibleWidget(const QString &objectName);

    // Presses and releases the left button at the widget's centre; fails when
    // something else lies on top there.
    bool click(QWidget *target);
    bool click(const QString &objectName, int limitMs = kLimitMs);
    // Presses at a point of the widget (its own coordinates): for views that
    // paint their items.
    bool clickAt(QWidget *target, const QPoint &local);
    // Presses a destination of the navigation rail or bar, whichever is shown.
    bool clickNavigation(int index, int limitMs = kLimitMs);
    // Waits for a snack bar message holding the text; with `pressAction`,
    // presses its action.
    bool snackBar(const QString &text, bool pressAction = false, int limitMs = kLimitMs);
    // Types the text into whatever has the keyboard focus, one key at a time.
    bool type(const QString &text);
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Scrolls the wheel over the widget until it is wholly inside its window,
    // or fails after the limit.
    bool scrollIntoView(QWidget *target, int limitMs = kLimitMs);

    // The web view the user sees (the one shown, largest first).
    static QWebEngineView *visibleWebView();
    // Waits until the page of the visible web view has an element matching
    // the CSS selector that is rendered, then presses on its centre.
    bool clickInPage(const QString &selector, int limitMs = kLimitMs);
    // Evaluates a script in the visible web view's page (for looking, not
    // for acting): its completion value, or an invalid value on a failure.
    QVariant lookInPage(const QString &script, int limitMs = kLimitMs);

    // A picture of the window, to the working folder under the name (none
    // after a failure: the failing step left its own).
    void screenshot(const QString &name);

private:
    int limit(int ms) const { return int(ms * m_scale); }
    bool pressAt(QWidget *window, const QPoint &windowPos);
    void savePicture(const QString &name);
    QWindow *keyboardWindow();

    QPointer<QWidget> m_window;
    QString m_prefix;
    QString m_step;
    QString m_failure;
    double m_scale = 1.0;
};
