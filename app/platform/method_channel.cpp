#include "platform/method_channel.h"

#include "core/async.h"

#include <QHash>

namespace {
QHash<QString, MethodChannel *> &channels()
{
    static QHash<QString, MethodChannel *> map;
    return map;
}
} // namespace

MethodChannel *MethodChannel::named(const QString &name)
{
    MethodChannel *&c = channels()[name];
    if (!c)
        c = new MethodChannel(name);
    return c;
}

void MethodChannel::resetAll()
{
    for (MethodChannel *c : std::as_const(channels()))
        c->m_handler = nullptr;
}

QCoro::Task<MethodResult> MethodChannel::invoke(QString method, QVariant arguments)
{
    co_await zq::delay(0);
    if (!m_handler)
        co_return MethodResult::notImplemented();
    co_return m_handler(method, arguments);
}
