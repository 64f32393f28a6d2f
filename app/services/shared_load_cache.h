#pragma once

#include "services/shared_load.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Values read once per key (a file path) and kept: callers during a read
// share it, a failed read is forgotten so the next call reads again, and a
// read still running when the cache is cleared keeps nothing.
template<typename T>
class SharedLoadCache {
public:
    using Read = std::function<QCoro::Task<T>()>;
    using Kept = std::function<void(const T &)>;

    std::optional<T> cached(const QString &key) const
    {
        const auto it = m_values.constFind(key);
        return it == m_values.constEnd() ? std::nullopt : std::optional<T>(*it);
    }

    bool isLoading(const QString &key) const { return m_loading.contains(key); }

    // The value of key: kept, else read by read (kept, when set, is told of
    // a value once it is kept); fails with the read's error. Pass named
    // functions: GCC 12 destroys a temporary converted into a coroutine's
    // by-value parameter twice.
    QCoro::Task<T> load(QString key, Read read, Kept kept)
    {
        if (const auto found = m_values.constFind(key); found != m_values.constEnd())
            co_return T(*found); // a copy: co_return moves lvalues
        std::shared_ptr<SharedLoad<T>> running = m_loading.value(key);
        if (!running) {
            const quint64 generation = m_generation;
            auto end = [this, key, generation, kept](const SharedLoad<T> &finished) {
                if (generation != m_generation)
                    return; // cleared while reading: keep nothing
                m_loading.remove(key);
                if (finished.failed())
                    return;
                m_values.insert(key, *finished.value());
                if (kept)
                    kept(*finished.value());
            };
            running = SharedLoad<T>::start(std::move(read), std::move(end));
            if (!running->done())
                m_loading.insert(key, running);
        }
        co_return co_await SharedLoad<T>::wait(running);
    }

    void clear()
    {
        m_values.clear();
        m_loading.clear();
        ++m_generation;
    }

private:
    QHash<QString, T> m_values;
    QHash<QString, std::shared_ptr<SharedLoad<T>>> m_loading;
    quint64 m_generation = 0;
};
