/*
 * Keeps one channel per name and passes calls to whichever handler the host has installed.
 */
#include "platform/method_channel.h"

#include "base/async.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

namespace {
// The channels belong to the application object, so they go while Qt is alive.
QHash<QString, QPointer<MethodChannel>> &channels()
{
    static QHash<QString, QPointer<MethodChannel>> map;
    return map;
}
} // namespace

MethodChannel *MethodChannel::named(const QString &name)
{
    QPointer<MethodChannel> &c = channels()[name];
    // The QPointer is null for a new name or a destroyed channel; both get a new one.
    if (!c)
        c = new MethodChannel(name, QCoreApplication::instance());
    return c;
}

void MethodChannel::resetAll()
{
    for (const QPointer<MethodChannel> &c : std::as_const(channels()))
        if (c)
            c->m_handler = nullptr;
}

QCoro::Task<MethodResult> MethodChannel::invoke(QString method, QVariant arguments)
{
    // The handler is looked up after the delay, so one set meanwhile is used.
    co_await zq::delay(0);
    if (!m_handler)
        co_return MethodResult::notImplemented();
    co_return m_handler(method, arguments);
}
