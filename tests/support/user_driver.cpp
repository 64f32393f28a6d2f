#include "user_driver.h"

#include "core/design/zq_navigation.h"
#include "widgets/snack_bar_message.h"
#include "widgets/zq_active_fade.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Shown, and with some of it inside every parent up to its window.
bool isSeen(const QWidget *w)
{
    if (!w || !w->isVisible())
        return false;
    QRect shown = w->rect();
    for (const QWidget *p = w; !p->isWindow(); p = p->parentWidget())
        shown = shown.translated(p->pos()) & p->parentWidget()->rect();
    return !shown.isEmpty();
}

QWidgetList shownWindows()
{
    QWidgetList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}

QWidget *findSeen(const std::function<bool(QWidget *)> &matches)
{
    for (QWidget *window : shownWindows()) {
        if (matches(window) && isSeen(window))
            return window;
        for (QWidget *w : window->findChildren<QWidget *>())
            if (matches(w) && isSeen(w))
                return w;
    }
    return nullptr;
}

Qt::Key keyOf(QChar c)
{
    if (c == QLatin1Char(' '))
        return Qt::Key_Space;
    if (c.unicode() < 128 && c.isLetterOrNumber())
        return Qt::Key(c.toUpper().unicode());
    return Qt::Key_unknown;
}

// "name (Class) in name (Class) in ...", up to the window.
QString widgetPath(const QWidget *w)
{
    QStringList chain;
    for (; w; w = w->parentWidget())
        chain << QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
    return chain.isEmpty() ? QStringLiteral("nothing") : chain.join(QStringLiteral(" in "));
}

QString fileSafe(const QString &name)
{
    QString out = name;
    out.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    return out;
}

} // namespace

UserDriver::UserDriver(QWidget *window, QString screenshotPrefix) : m_window(window), m_prefix(std::move(screenshotPrefix))
{
}

void UserDriver::step(const QString &name)
{
    if (failed())
        return;
    m_step = name;
    std::printf("step: %s\n", qPrintable(name));
    std::fflush(stdout);
}

void UserDriver::fail(const QString &why)
{
    if (failed())
        return;
    m_failure = m_step + QStringLiteral(": ") + why;
    savePicture(m_step);
}

void UserDriver::screenshot(const QString &name)
{
    if (!failed())
        savePicture(name);
}

void UserDriver::savePicture(const QString &name)
{
    if (!m_window)
        return;
    const QString file = QDir::current().filePath(m_prefix + QLatin1Char('-') + fileSafe(name) + QStringLiteral(".png"));
    m_window->grab().save(file);
    std::printf("screenshot: %s\n", qPrintable(file));
    std::fflush(stdout);
}

bool UserDriver::waitUntil(const QString &what, const std::function<bool()> &condition, int limitMs)
{
    if (failed())
        return false;
    if (QTest::qWaitFor(condition, limit(limitMs)))
        return true;
    fail(QStringLiteral("not seen within %1 ms: %2").arg(limit(limitMs)).arg(what));
    return false;
}

bool UserDriver::shows(const QString &objectName)
{
    return findSeen([&](QWidget *w) { return w->objectName() == objectName; }) != nullptr;
}

QWidget *UserDriver::visibleWidget(const QString &objectName)
{
    return findSeen([&](QWidget *w) { return w->objectName() == objectName; });
}

bool UserDriver::showsText(const QString &text)
{
    return findSeen([&](QWidget *w) { return w->property("text").toString().contains(text); }) != nullptr;
}

QWidget *UserDriver::widget(const QString &objectName, int limitMs)
{
    QWidget *found = nullptr;
    waitUntil(QStringLiteral("a widget named ") + objectName, [&] {
        found = findSeen([&](QWidget *w) { return w->objectName() == objectName; });
        return found != nullptr;
    }, limitMs);
    return failed() ? nullptr : found;
}

QWidget *UserDriver::widgetWhere(const QString &what, const std::function<bool(QWidget *)> &matches, int limitMs)
{
    QWidget *found = nullptr;
    waitUntil(what, [&] {
        found = findSeen(matches);
        return found != nullptr;
    }, limitMs);
    return failed() ? nullptr : found;
}

bool UserDriver::clickNavigation(int index, int limitMs)
{
    QWidget *found = widgetWhere(QStringLiteral("the navigation"), [](QWidget *w) {
        return qobject_cast<ZQNavigationBase *>(w) != nullptr;
    }, limitMs);
    auto *navigation = qobject_cast<ZQNavigationBase *>(found);
    if (!navigation)
        return false;
    if (index < 0 || index >= int(navigation->destinations().size())) {
        fail(QStringLiteral("the navigation has no destination %1").arg(index));
        return false;
    }
    if (!clickAt(navigation, navigation->destinationRect(index).center()))
        return false;
    // The page is there once its entrance has played.
    return waitUntil(QStringLiteral("the page of destination %1 shown").arg(index), [] {
        for (QWidget *window : shownWindows())
            for (ZQActiveFade *fade : window->findChildren<ZQActiveFade *>())
                if (fade->isVisible() && fade->isActive() && fade->currentProgress() < 1.0)
                    return false;
        return true;
    });
}

bool UserDriver::snackBar(const QString &text, bool pressAction, int limitMs)
{
    QWidget *found = widgetWhere(QStringLiteral("a snack bar saying \"") + text + QLatin1Char('"'), [&](QWidget *w) {
        return qobject_cast<SnackBarMessage *>(w) && w->property("text").toString().contains(text);
    }, limitMs);
    auto *message = qobject_cast<SnackBarMessage *>(found);
    if (!message)
        return false;
    if (!pressAction)
        return true;
    const QRectF action = message->actionRect();
    if (action.isEmpty()) {
        fail(QStringLiteral("the snack bar \"%1\" has no action").arg(text));
        return false;
    }
    return clickAt(message, action.center().toPoint());
}

QWidget *UserDriver::widgetWithText(const QString &text, int limitMs)
{
    QWidget *found = nullptr;
    waitUntil(QStringLiteral("the text \"") + text + QLatin1Char('"'), [&] {
        found = findSeen([&](QWidget *w) { return w->property("text").toString().contains(text); });
        return found != nullptr;
    }, limitMs);
    return failed() ? nullptr : found;
}

bool UserDriver::pressAt(QWidget *window, const QPoint &pos)
{
    QWindow *handle = window->windowHandle();
    if (!handle) {
        fail(QStringLiteral("the window has no handle"));
        return false;
    }
    QTest::mouseMove(handle, pos);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::qWait(20);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::qWait(20);
    return true;
}

bool UserDriver::click(QWidget *target)
{
    return clickAt(target, target ? target->rect().center() : QPoint());
}

bool UserDriver::clickAt(QWidget *target, const QPoint &local)
{
    if (failed())
        return false;
    if (!target || !isSeen(target) || !target->rect().contains(local)) {
        fail(QStringLiteral("nothing to press: %1 is not shown there").arg(target ? target->objectName() : QStringLiteral("(none)")));
        return false;
    }
    QPointer<QWidget> guard(target);
    QWidget *window = target->window();
    const QPoint pos = target->mapTo(window, local);
    // A transition or a closing sheet over it is waited out.
    QString covered;
    waitUntil(widgetPath(target) + QStringLiteral(" uncovered"), [&] {
        if (!guard)
            return false;
        QWidget *top = window->childAt(pos);
        if (!top)
            top = window;
        covered = top == guard || guard->isAncestorOf(top) ? QString() : widgetPath(top);
        return covered.isEmpty();
    }, kCoverLimitMs);
    if (failed()) {
        if (!covered.isEmpty())
            m_failure += QStringLiteral(" (covered by ") + covered + QLatin1Char(')');
        return false;
    }
    return pressAt(window, pos);
}

bool UserDriver::click(const QString &objectName, int limitMs)
{
    QWidget *target = widget(objectName, limitMs);
    return target && click(target);
}

QWindow *UserDriver::keyboardWindow()
{
    // The window system may have given no window the focus (the offscreen
    // platform after a page took it): keys then go to the application's own.
    QWindow *focus = QGuiApplication::focusWindow();
    if (!focus && m_window)
        focus = m_window->windowHandle();
    if (!focus)
        fail(QStringLiteral("no window takes the keys"));
    return focus;
}

bool UserDriver::type(const QString &text)
{
    if (failed())
        return false;
    QWindow *focus = keyboardWindow();
    if (!focus)
        return false;
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, focus, keyOf(c), QString(c), Qt::NoModifier);
        QTest::qWait(5);
    }
    return true;
}

bool UserDriver::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (failed())
        return false;
    QWindow *focus = keyboardWindow();
    if (!focus)
        return false;
    QTest::keyClick(focus, key, modifiers);
    return true;
}

bool UserDriver::scrollIntoView(QWidget *target, int limitMs)
{
    if (failed() || !target)
        return false;
    QAbstractScrollArea *area = nullptr;
    for (QWidget *p = target->parentWidget(); p && !area; p = p->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(p);
    const auto inside = [target, &area] {
        const QWidget *frame = area ? area->viewport() : target->window();
        const QRect shown(target->mapTo(frame, QPoint(0, 0)), target->size());
        return frame->rect().contains(shown) || (area && shown.height() > frame->height() && shown.top() <= 0);
    };
    QElapsedTimer timer;
    timer.start();
    while (!inside()) {
        if (!area || timer.elapsed() > limit(limitMs)) {
            fail(QStringLiteral("%1 cannot be scrolled into view").arg(target->objectName()));
            return false;
        }
        QWidget *viewport = area->viewport();
        const QRect shown(target->mapTo(viewport, QPoint(0, 0)), target->size());
        const int direction = shown.top() < 0 ? 120 : -120;
        const QPoint pos = viewport->mapTo(viewport->window(), viewport->rect().center());
        QWindow *handle = viewport->window()->windowHandle();
        QWheelEvent wheel(QPointF(pos), handle->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, direction), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(handle, &wheel);
        QTest::qWait(30);
    }
    return true;
}

QWebEngineView *UserDriver::visibleWebView()
{
    QWebEngineView *best = nullptr;
    for (QWidget *window : shownWindows())
        for (QWebEngineView *view : window->findChildren<QWebEngineView *>())
            if (isSeen(view) && (!best || view->width() * view->height() > best->width() * best->height()))
                best = view;
    return best;
}

QVariant UserDriver::lookInPage(const QString &script, int limitMs)
{
    if (failed())
        return {};
    QWebEngineView *view = visibleWebView();
    if (!view)
        return {};
    // Shared with the callback: an answer that comes after the limit must
    // not write into this finished call.
    const auto answer = std::make_shared<std::optional<QVariant>>();
    QPointer<QWebEngineView> guard(view);
    view->page()->runJavaScript(script, [answer](const QVariant &value) { *answer = value; });
    const bool answered = QTest::qWaitFor([&] { return answer->has_value() || !guard; }, limit(limitMs));
    Q_UNUSED(answered);
    return answer->value_or(QVariant());
}

bool UserDriver::clickInPage(const QString &selector, int limitMs)
{
    if (failed())
        return false;
    // The element's centre in the page, once it is laid out and on screen.
    const QString script = QStringLiteral(
        "(function () { var e = document.querySelector(%1); if (!e) return null;"
        " e.scrollIntoView({block: 'center', inline: 'center'}); var r = e.getBoundingClientRect();"
        " if (r.width < 1 || r.height < 1) return null;"
        " return [r.left + r.width / 2, r.top + r.height / 2, window.innerWidth, window.innerHeight]; })()")
                               .arg(QStringLiteral("'") + QString(selector).replace(QLatin1Char('\''), QStringLiteral("\\'"))
                                    + QStringLiteral("'"));
    QWebEngineView *view = nullptr;
    QPoint pos;
    QString covered;
    waitUntil(QStringLiteral("the page element ") + selector + QStringLiteral(" shown and not covered"), [&] {
        view = visibleWebView();
        if (!view)
            return false;
        // Shared with the callback, which may answer after this try gave up.
        const auto answer = std::make_shared<std::optional<QVariantList>>();
        QPointer<QWebEngineView> guard(view);
        view->page()->runJavaScript(script, [answer](const QVariant &value) { *answer = value.toList(); });
        if (!QTest::qWaitFor([&] { return answer->has_value() || !guard; }, 2000) || !guard || !answer->has_value()
            || (*answer)->size() != 4)
            return false;
        const QVariantList place = **answer;
        // Page coordinates are CSS pixels of the page's own width.
        const double scale = view->width() / std::max(1.0, place.at(2).toDouble());
        const QPoint inView(int(place.at(0).toDouble() * scale), int(place.at(1).toDouble() * scale));
        QWidget *window = view->window();
        pos = view->mapTo(window, inView);
        QWidget *top = window->childAt(pos);
        // A cover over the page (a loader, a dialog) is waited out.
        covered = top && (top == view || view->isAncestorOf(top)) ? QString() : widgetPath(top);
        return covered.isEmpty();
    }, limitMs);
    if (failed()) {
        if (!covered.isEmpty())
            m_failure += QStringLiteral(" (covered by ") + covered + QLatin1Char(')');
        return false;
    }
    return pressAt(view->window(), pos);
}
