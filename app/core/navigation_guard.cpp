/*
 * Refuses to push a route name again shortly after it was pushed. The names are held in one set
 * for the whole process, whatever the navigator or the arguments. A timer or a failed push removes
 * the name, not the closing of the page, so a route can be pushed again while its page is still
 * open.
 */
#include "core/navigation_guard.h"

#include "core/navigator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {
QSet<QString> &inFlight()
{
    static QSet<QString> routes;
    return routes;
}
int g_releaseMs = NavigationGuard::kReleaseMs;
quint64 g_epoch = 0; // timers of an earlier test run do nothing
} // namespace

QCoro::Task<QVariant> NavigationGuard::safePushNamed(QWidget *context, QString routeName, QVariant arguments)
{
    QPointer<QWidget> guard = context;
    Navigator *navigator = guard ? Navigator::of(guard) : nullptr;
    if (!navigator)
        co_return QVariant();
    if (inFlight().contains(routeName)) {
        qDebug().noquote() << QStringLiteral("[NavigationGuard] Menolak push duplikat untuk \"%1\" (rute sedang in-flight)")
                                  .arg(routeName);
        co_return QVariant();
    }
    inFlight().insert(routeName);
    // The timer carries this number, so one started before resetForTests() cannot release a name
    // added after it.
    const quint64 epoch = g_epoch;
    QTimer::singleShot(g_releaseMs, QCoreApplication::instance(), [routeName, epoch] {
        if (epoch == g_epoch)
            inFlight().remove(routeName);
    });
    try {
        co_return co_await navigator->pushNamed(routeName, arguments);
    } catch (...) {
        inFlight().remove(routeName);
        throw;
    }
}

bool NavigationGuard::isInFlight(const QString &routeName) { return inFlight().contains(routeName); }

void NavigationGuard::resetForTests(int releaseMs)
{
    inFlight().clear();
    g_releaseMs = releaseMs;
    ++g_epoch;
}
