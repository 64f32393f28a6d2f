#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Event streams with per-listener subscriptions. Every event reaches its
// listener on a later turn of the event loop, never inside the call that
// produced it, so a producer never runs listener code halfway through its own
// work. Cancelling a subscription stops delivery at once and returns a task
// that completes once the source has let go.
namespace zq {

namespace detail {
// Runs `fn` on a later turn of the application's event loop (dropped when no
// application object exists).
void postToEventLoop(std::function<void()> fn);

struct SubscriptionCore {
    virtual ~SubscriptionCore() = default;
    bool active = true;
    std::function<QCoro::Task<void>()> release; // lets go of the source
    virtual void dropCallbacks() = 0;
};

template<typename T>
struct ListenerCore final : SubscriptionCore {
    std::function<void(const T &)> onData;
    std::function<void(std::exception_ptr)> onError;
    void dropCallbacks() override
    {
        onData = nullptr;
        onError = nullptr;
    }
};
} // namespace detail

// A listener's hold on a stream. Move-only; dropping the last handle cancels
// in the background.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<detail::SubscriptionCore> core) : m_core(std::move(core)) {}
    Subscription(Subscription &&other) noexcept = default;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription();

    bool isActive() const { return m_core && m_core->active; }

    // Stops delivery at once; completes when the source has let go. Never
    // fails; cancelling again (or an empty handle) completes at once.
    QCoro::Task<void> cancel();

private:
    std::shared_ptr<detail::SubscriptionCore> m_core;
};

// The producer's side of one listener's subscription. Holds the listener
// weakly: adding to a cancelled or dropped subscription does nothing.
template<typename T>
class Sink {
public:
    Sink() = default;
    explicit Sink(std::weak_ptr<detail::ListenerCore<T>> core) : m_core(std::move(core)) {}

    bool isActive() const
    {
        const auto core = m_core.lock();
        return core && core->active;
    }

    void add(T value) const
    {
        if (!isActive())
            return;
        detail::postToEventLoop([core = m_core, value = std::move(value)] {
            const auto c = core.lock();
            if (!c || !c->active || !c->onData)
                return;
            const auto onData = c->onData; // the callback may cancel and drop itself
            onData(value);
        });
    }

    void addError(std::exception_ptr error) const
    {
        if (!isActive())
            return;
        detail::postToEventLoop([core = m_core, error] {
            const auto c = core.lock();
            if (!c || !c->active || !c->onError)
                return;
            const auto onError = c->onError;
            onError(error);
        });
    }

private:
    std::weak_ptr<detail::ListenerCore<T>> m_core;
};

// A stream: what happens when someone listens. Each listen() runs `onListen`
// with that listener's own sink; what it returns is run (and awaited) when the
// listener cancels. Copies share the same behaviour.
template<typename T>
class Stream {
public:
    using Release = std::function<QCoro::Task<void>()>;
    using OnListen = std::function<Release(Sink<T>)>;

    Stream() = default;
    explicit Stream(OnListen onListen) : m_onListen(std::make_shared<const OnListen>(std::move(onListen))) {}

    [[nodiscard]] Subscription listen(std::function<void(const T &)> onData,
                                      std::function<void(std::exception_ptr)> onError = {}) const
    {
        auto core = std::make_shared<detail::ListenerCore<T>>();
        core->onData = std::move(onData);
        core->onError = std::move(onError);
        if (m_onListen && *m_onListen)
            core->release = (*m_onListen)(Sink<T>(core));
        return Subscription(core);
    }

private:
    std::shared_ptr<const OnListen> m_onListen;
};

// A hub that many listeners share: add() goes to everyone listening at that
// moment. With `replayLast`, a listener that arrives later first gets the
// last value added (until clearLast()). The hooks run when the first listener
// arrives and, awaited by its cancel(), when the last one leaves.
template<typename T>
class StreamController {
    struct State {
        bool replayLast = false;
        std::optional<T> last;
        quint64 nextId = 0;
        std::vector<std::pair<quint64, Sink<T>>> listeners;
        std::function<void()> onFirstListen;
        std::function<QCoro::Task<void>()> onLastCancel;
    };

public:
    explicit StreamController(bool replayLast = false) : m_state(std::make_shared<State>()) { m_state->replayLast = replayLast; }
    StreamController(const StreamController &) = delete;
    StreamController &operator=(const StreamController &) = delete;

    void setOnFirstListen(std::function<void()> fn) { m_state->onFirstListen = std::move(fn); }
    void setOnLastCancel(std::function<QCoro::Task<void>()> fn) { m_state->onLastCancel = std::move(fn); }

    // `keepAlive` is held by the stream and by every subscription to it: the
    // owner of this controller stays alive while anyone listens.
    Stream<T> stream(std::shared_ptr<void> keepAlive = {}) const
    {
        std::weak_ptr<State> weak = m_state;
        return Stream<T>([weak, keepAlive](Sink<T> sink) -> typename Stream<T>::Release {
            const auto state = weak.lock();
            if (!state)
                return {};
            const quint64 id = state->nextId++;
            state->listeners.emplace_back(id, sink);
            if (state->replayLast && state->last)
                sink.add(*state->last);
            if (state->listeners.size() == 1 && state->onFirstListen)
                state->onFirstListen();
            return [weak, keepAlive, id] { return leave(weak, keepAlive, id); };
        });
    }

    void add(const T &value)
    {
        if (m_state->replayLast)
            m_state->last = value;
        const auto listeners = m_state->listeners;
        for (const auto &entry : listeners)
            entry.second.add(value);
    }

    void addError(std::exception_ptr error)
    {
        const auto listeners = m_state->listeners;
        for (const auto &entry : listeners)
            entry.second.addError(error);
    }

    void clearLast() { m_state->last.reset(); }
    bool hasLast() const { return m_state->last.has_value(); }
    int listenerCount() const { return int(m_state->listeners.size()); }

private:
    static QCoro::Task<void> leave(std::weak_ptr<State> weak, std::shared_ptr<void> keepAlive, quint64 id)
    {
        const auto state = weak.lock();
        if (!state)
            co_return;
        auto &list = state->listeners;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->first == id) {
                list.erase(it);
                break;
            }
        }
        if (list.empty() && state->onLastCancel) {
            const auto onLastCancel = state->onLastCancel;
            co_await onLastCancel();
        }
        (void)keepAlive;
    }

    std::shared_ptr<State> m_state;
};

} // namespace zq
