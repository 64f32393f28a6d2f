#include "base/keyed_lock.h"

namespace zq {

KeyedLock &KeyedLock::shared()
{
    static KeyedLock lock;
    return lock;
}

void KeyedLock::finish(const QString &key, const std::shared_ptr<Completion> &own)
{
    own->complete();
    // A later call may already wait behind this one and own the entry.
    const auto it = m_tails.constFind(key);
    if (it != m_tails.constEnd() && *it == own)
        m_tails.erase(it);
}

} // namespace zq
