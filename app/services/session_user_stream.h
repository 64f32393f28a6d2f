#pragma once

#include "base/async.h"
#include "base/stream.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A stream that follows a stream of uids: for each uid it announces absent,
// then the record cached for that uid, then the uid's own updates. Every uid
// event starts a new generation, so nothing of an older uid reaches the
// listeners after a newer one arrived or after the last listener left. A
// listener that arrives late first gets the last value. All listeners share
// one subscription to the uid stream, held while anyone listens.
template<typename Record>
class SessionUserStream {
public:
    using Value = std::optional<Record>;
    using UidStream = zq::Stream<std::optional<QString>>;
    using StreamForUid = std::function<zq::Stream<Record>(QString uid)>;
    using CachedRecord = std::function<QCoro::Task<std::optional<Record>>(QString uid)>;

    static constexpr int kCachedReadLimitMs = 5000;

    static zq::Stream<Value> make(UidStream uidStream, StreamForUid streamForUid, CachedRecord cachedRecord,
                                  int cachedReadLimitMs = kCachedReadLimitMs)
    {
        auto core = std::make_shared<Core>();
        core->uidStream = std::move(uidStream);
        core->streamForUid = std::move(streamForUid);
        core->cachedRecord = std::move(cachedRecord);
        core->cachedReadLimitMs = cachedReadLimitMs;
        std::weak_ptr<Core> weak = core;
        core->controller.setOnFirstListen([weak] {
            if (const auto c = weak.lock())
                c->subscribeToUids(weak);
        });
        core->controller.setOnLastCancel([weak] { return idle(weak); });
        return core->controller.stream(core);
    }

private:
    struct Core {
        zq::StreamController<Value> controller{true};
        UidStream uidStream;
        StreamForUid streamForUid;
        CachedRecord cachedRecord;
        int cachedReadLimitMs = kCachedReadLimitMs;
        int generation = 0;
        zq::Subscription uidSubscription;
        zq::Subscription userSubscription;

        bool current(int g) const { return g == generation && controller.listenerCount() > 0; }
        void publish(int g, const Value &value)
        {
            if (current(g))
                controller.add(value);
        }
        void error(int g, std::exception_ptr e)
        {
            if (current(g))
                controller.addError(e);
        }

        void subscribeToUids(std::weak_ptr<Core> weak)
        {
            uidSubscription = uidStream.listen(
                [weak](const std::optional<QString> &uid) { switchUser(weak, uid); },
                [weak](std::exception_ptr e) {
                    if (const auto c = weak.lock())
                        c->error(c->generation, e);
                });
        }
    };

    // The last listener left: later work of the old listeners is dropped and
    // the next first listener starts afresh.
    static QCoro::Task<void> idle(std::weak_ptr<Core> weak)
    {
        const auto core = weak.lock();
        if (!core)
            co_return;
        ++core->generation;
        core->controller.clearLast();
        zq::Subscription uids = std::move(core->uidSubscription);
        zq::Subscription user = std::move(core->userSubscription);
        co_await uids.cancel();
        co_await user.cancel();
    }

    static QCoro::Task<void> switchUser(std::weak_ptr<Core> weak, std::optional<QString> uid)
    {
        const auto core = weak.lock();
        if (!core)
            co_return;
        const int g = ++core->generation;
        zq::Subscription previous = std::move(core->userSubscription);
        core->publish(g, std::nullopt);
        co_await previous.cancel();
        if (!core->current(g) || !uid)
            co_return;

        std::optional<Record> cached;
        try {
            const auto read = co_await zq::withTimeout(core->cachedRecord(*uid), core->cachedReadLimitMs);
            if (read)
                cached = *read;
        } catch (...) {
            cached.reset(); // a failed read goes straight to the updates
        }
        if (g != core->generation || core->controller.listenerCount() == 0)
            co_return;
        if (cached)
            core->publish(g, cached);

        if (!core->current(g))
            co_return;
        try {
            core->userSubscription = core->streamForUid(*uid).listen(
                [weak, g](const Record &record) {
                    if (const auto c = weak.lock())
                        c->publish(g, record);
                },
                [weak, g](std::exception_ptr e) {
                    if (const auto c = weak.lock())
                        c->error(g, e);
                });
        } catch (...) {
            core->error(g, std::current_exception());
        }
    }
};
