#pragma once

#include "base/completion.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace zq {

// Runs asynchronous actions one at a time per key, in the order they were
// called; actions on different keys run independently. Each call puts its own
// completion into the table before anything waits, so call order is queue
// order. A finished action (returned or thrown) always lets the next one run;
// its error goes only to its own caller. A key has an entry only while
// something is queued or running on it.
class KeyedLock {
public:
    // The table shared by every list store of every record type.
    static KeyedLock &shared();

    // Not a coroutine itself: GCC 12 destroys a temporary converted into a
    // coroutine's by-value parameter twice, so the action becomes a named
    // std::function first.
    template<typename T, typename Action>
    QCoro::Task<T> run(QString key, Action &&action)
    {
        std::function<QCoro::Task<T>()> fn(std::forward<Action>(action));
        return runJob<T>(this, std::move(key), std::move(fn));
    }

    bool isQueued(const QString &key) const { return m_tails.contains(key); }
    int queuedKeyCount() const { return int(m_tails.size()); }

    // Forgets every queue (tests start clean; work already queued still
    // finishes, but nothing new waits for it).
    void clear() { m_tails.clear(); }

private:
    struct Turn {
        KeyedLock *lock;
        QString key;
        std::shared_ptr<Completion> own;
        ~Turn() { lock->finish(key, own); }
    };

    template<typename T>
    static QCoro::Task<T> runJob(KeyedLock *lock, QString key, std::function<QCoro::Task<T>()> action)
    {
        const std::shared_ptr<Completion> previous = lock->m_tails.value(key);
        Turn turn{lock, key, std::make_shared<Completion>()};
        lock->m_tails.insert(key, turn.own);
        if (previous)
            co_await Completion::wait(previous);
        if constexpr (std::is_void_v<T>)
            co_await action();
        else
            co_return co_await action();
    }

    void finish(const QString &key, const std::shared_ptr<Completion> &own);

    QHash<QString, std::shared_ptr<Completion>> m_tails;
};

} // namespace zq
