/*
 * Keeps a stack of pages as entries, the last one on show, and animates changes with an overlay
 * that plays a picture of a page. A push adds an entry, hands its page to showPage() and waits on
 * the entry's RouteResult; pop() removes the entry, shows the page below and then completes that
 * wait. m_afterTransition holds the page switch due when the overlay finishes. The route table and
 * the transition length are shared by all navigators of the process.
 */
#include "core/navigator.h"

#include "base/async.h"
#include "core/back_input.h"
#include "core/route_transition_overlay.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLayout>
#include <QResizeEvent>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {
int g_transitionMs = Navigator::kTransitionMs;

Navigator::Routes &installedRoutes()
{
    static Navigator::Routes routes;
    return routes;
}

// Tests that shorten transitions shorten every kind.
int transitionMs(int ms) { return g_transitionMs == Navigator::kTransitionMs ? ms : g_transitionMs; }

QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
} // namespace

// The page is a QPointer because the widget can be destroyed while its entry stays. The result is
// shared so that a waiting push can read the value after the entry is gone.
struct Navigator::Entry {
    QString name;
    QVariant arguments;
    QPointer<QWidget> page;
    std::shared_ptr<RouteResult> result = std::make_shared<RouteResult>();
    Transition transition;
    bool finished = false;
};

Navigator::Navigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Navigator"));
    m_overlay = new RouteTransitionOverlay(this);
    connect(m_overlay, &RouteTransitionOverlay::finished, this, [this] {
        // The callback is taken out before it runs, so it runs once and may itself leave a new one
        // in place.
        if (auto done = std::exchange(m_afterTransition, nullptr))
            done();
    });
}

Navigator::~Navigator()
{
    // Routes still open when the navigator goes complete with no value.
    auto entries = std::move(m_entries);
    // m_entries is already empty here, so code set off by popped() cannot reach an entry that is
    // being finished.
    for (auto &e : entries)
        finishEntry(*e, QVariant());
}

void Navigator::setTransitionMsForTests(int ms) { g_transitionMs = ms; }

void Navigator::setRoutes(Routes routes) { installedRoutes() = std::move(routes); }

Navigator *Navigator::of(const QWidget *widget)
{
    // The search starts at the widget itself and stops at the nearest navigator, which matters
    // when one is nested in another.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *n = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return n;
    return nullptr;
}

bool Navigator::popPageOf(QWidget *view)
{
    Navigator *navigator = of(view);
    QWidget *top = navigator ? navigator->currentPage() : nullptr;
    // The view must be the top page or inside it, so a request from a covered page does not pop
    // the page above.
    if (!top || !navigator->canPop() || (top != view && !top->isAncestorOf(view)))
        return false;
    navigator->pop();
    return true;
}

Navigator::Entry &Navigator::addEntry(const QString &name, const QVariant &arguments)
{
    QWidget *page = nullptr;
    try {
        const Routes &routes = installedRoutes();
        // Thrown inside the try block, so a missing route table is handled like a screen that
        // fails to build.
        if (!routes.build)
            throw std::logic_error("no route table installed");
        page = routes.build(name, arguments);
    } catch (...) {
        page = failureView(name, std::current_exception());
    }
    return addPage(page, name, arguments);
}

QWidget *Navigator::failureView(const QString &name, const std::exception_ptr &error)
{
    qWarning().noquote() << "[Navigator] The screen of" << name << "failed to build:" << failureText(error);
    const Routes &routes = installedRoutes();
    QWidget *view = routes.failureView ? routes.failureView() : nullptr;
    // With nothing to show instead, the caller gets the original exception. When the builder was
    // what failed, no entry has been added for the page yet.
    if (!view)
        std::rethrow_exception(error);
    view->setProperty("failedRoute", name);
    return view;
}

// The navigator lays a new page out once at its own size before showing it;
// a page that fails there gives way to the failure view, so one broken
// screen leaves the rest of the window working.
QWidget *Navigator::layOut(QWidget *page)
{
    try {
        page->setGeometry(rect());
        page->ensurePolished();
        // Activating the layout now makes it run inside this try block instead of in a later
        // event, and gives the picture taken for the transition its final geometry.
        if (page->layout())
            page->layout()->activate();
        return page;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [page](const auto &e) { return e->page == page; });
        QWidget *view = failureView(it != m_entries.end() ? (*it)->name : QString(), error);
        view->setParent(this);
        view->setProperty("routeName", page->property("routeName"));
        view->setGeometry(rect());
        view->hide();
        // The entry has to point to the new view before the failed page is deleted, or
        // currentPage() would become null.
        if (it != m_entries.end())
            (*it)->page = view;
        page->hide();
        page->deleteLater();
        return view;
    }
}

Navigator::Entry &Navigator::addPage(QWidget *page, const QString &name, const QVariant &arguments)
{
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    entry->arguments = arguments;
    page->setParent(this);
    page->setProperty("routeName", name);
    page->setGeometry(rect());
    page->hide();
    entry->page = page;
    // Entries live on the heap, so the returned reference stays valid when the vector grows, but
    // only until the entry itself is removed.
    m_entries.push_back(std::move(entry));
    return *m_entries.back();
}

void Navigator::finishEntry(Entry &entry, const QVariant &result)
{
    if (entry.finished)
        return;
    // The flag is set before the signal so that a nested call does nothing, and the value is
    // stored first because the receiver reads it.
    entry.finished = true;
    entry.result->value = result;
    emit entry.result->popped();
}

// Going forward, the picture of the new page plays over the old one, which stays visible until the
// end. Going back, the page below is shown at once and the picture of the leaving page plays away
// over it.
void Navigator::showPage(QWidget *page, QWidget *previous, bool forward, const Transition &transition)
{
    m_overlay->stop(); // settles any running transition first
    if (forward) {
        // layOut() may return the failure view, so everything below uses its result, not the page
        // passed in.
        page = layOut(page);
        QPointer<QWidget> incoming = page;
        QPointer<QWidget> outgoing = previous;
        m_afterTransition = [incoming, outgoing] {
            if (incoming) {
                incoming->show();
                incoming->raise();
            }
            // Should both be the same page, it must stay visible.
            if (outgoing && outgoing != incoming)
                outgoing->hide();
        };
        if (!previous) {
            // The first page has nothing beneath it to fade over, and is not
            // drawn twice for a picture nobody shows.
            auto done = std::exchange(m_afterTransition, nullptr);
            done();
            return;
        }
        m_overlay->play(page->grab(), true, transitionMs(transition.inMs), transition.slideFraction);
    } else {
        // The picture is taken while the page is still shown. Without one, the pages just switch
        // with no animation.
        const QPixmap picture = previous ? previous->grab() : QPixmap();
        if (page) {
            page->setGeometry(rect());
            page->show();
            page->raise();
        }
        if (previous)
            previous->hide();
        if (!picture.isNull())
            m_overlay->play(picture, false, transitionMs(transition.outMs), transition.slideFraction);
    }
}

QCoro::Task<QVariant> Navigator::pushNamed(QString name, QVariant arguments)
{
    // Read before addEntry(), after which currentPage() is the new page.
    QWidget *previous = currentPage();
    Entry &entry = addEntry(name, arguments);
    // Signals without arguments only: QCoro 0.8 did not resume on one
    // carrying a QVariant.
    std::shared_ptr<RouteResult> keep = entry.result;
    showPage(entry.page, previous, true);
    emit routeChanged(name);
    // The navigator going away (or quitting) ends the wait with OwnerGoneError.
    co_await zq::waitForSignalOrThrow(keep.get(), &RouteResult::popped, zq::kNoLimit, this);
    // The entry may be destroyed by now, so the value is read through keep and not through entry.
    co_return keep->value;
}

QCoro::Task<QVariant> Navigator::pushPage(QWidget *page, QString name, Transition transition)
{
    QWidget *previous = currentPage();
    Entry &entry = addPage(page, name, QVariant());
    // Stored so that pop() can play the same transition on the way out.
    entry.transition = transition;
    std::shared_ptr<RouteResult> keep = entry.result;
    showPage(entry.page, previous, true, transition);
    emit routeChanged(name);
    // As pushNamed: the navigator going away (or quitting) ends the wait.
    co_await zq::waitForSignalOrThrow(keep.get(), &RouteResult::popped, zq::kNoLimit, this);
    co_return keep->value;
}

void Navigator::pushReplacementNamed(const QString &name, const QVariant &arguments)
{
    std::unique_ptr<Entry> old;
    if (!m_entries.empty()) {
        // The old entry leaves the stack but stays alive here, since its page is what the new one
        // comes in over.
        old = std::move(m_entries.back());
        m_entries.pop_back();
    }
    Entry &entry = addEntry(name, arguments);
    QWidget *previous = old ? old->page.data() : nullptr;
    showPage(entry.page, previous, true);
    if (old) {
        finishEntry(*old, QVariant());
        if (old->page)
            old->page->deleteLater();
    }
    emit routeChanged(name);
}

void Navigator::replaceAllNamed(const QString &name, const QVariant &arguments)
{
    std::vector<std::unique_ptr<Entry>> old = std::move(m_entries);
    m_entries.clear();
    Entry &entry = addEntry(name, arguments);
    QWidget *previous = old.empty() ? nullptr : old.back()->page.data();
    showPage(entry.page, previous, true);
    emit routeChanged(name);
    // The old routes complete from the top down, after routeChanged(); pushReplacementNamed()
    // completes its old route before that signal.
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        finishEntry(**it, QVariant());
        if ((*it)->page)
            (*it)->page->deleteLater();
    }
}

void Navigator::pop(const QVariant &result)
{
    // The last page stays: at depth 1 this does nothing and the result is dropped.
    if (!canPop())
        return;
    std::unique_ptr<Entry> top = std::move(m_entries.back());
    m_entries.pop_back();
    showPage(currentPage(), top->page, false, top->transition);
    if (top->page)
        top->page->deleteLater();
    emit routeChanged(currentRouteName());
    // Completed last, so whoever waited for this route finds the stack already changed and can
    // push or pop at once.
    finishEntry(*top, result);
}

QWidget *Navigator::currentPage() const { return m_entries.empty() ? nullptr : m_entries.back()->page.data(); }

QString Navigator::currentRouteName() const { return m_entries.empty() ? QString() : m_entries.back()->name; }

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const auto &e : m_entries)
        names << e->name;
    return names;
}

bool Navigator::transitionRunning() const { return m_overlay->running(); }

void Navigator::keyPressEvent(QKeyEvent *event)
{
    if (BackInput::isBackKey(*event) && canPop()) {
        event->accept();
        pop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Covered pages are resized too, so they already fit when a pop brings them back.
    for (const auto &e : m_entries)
        if (e->page)
            e->page->setGeometry(rect());
    m_overlay->setGeometry(rect());
}
