#pragma once

#include "core/keyed_lock.h"
#include "services/preferences_string_store.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <vector>
#include <memory>
#include <optional>

namespace list_store_detail {

using Json = nlohmann::ordered_json;

// The stored text as one JSON array of objects; nothing when it is not JSON
// or not an array of objects.
std::optional<Json> decodeObjectArray(const QString &raw);
// One compact JSON text.
QString encodeCompact(const Json &value);

// Start and length of one element's text in a stored array.
using Span = std::pair<qsizetype, qsizetype>;
// "[" + the pieces joined by "," + "]"; `spans` gets where each piece lies.
QString joinArray(const std::vector<QStringView> &pieces, std::vector<Span> &spans);

// The record's identity when its type offers one (a free function
// recordIdentity found by argument-dependent lookup): equal identities are
// one immutable record, whose text need not be made again.
template<typename T>
const void *identityOf(const T &record)
{
    if constexpr (requires { recordIdentity(record); })
        return recordIdentity(record);
    else
        return nullptr;
}
// "<key>_corrupt_<sha256 hex of the UTF-8 text>".
QString backupKey(const QString &key, const QString &raw);
// Copies the damaged text to its backup key unless it is already there;
// fails with SavedDataError "Cannot preserve damaged saved data".
QCoro::Task<void> preserveDamaged(PreferencesStringStore strings, QString key, QString raw);

inline constexpr const char *kCannotPreserve = "Cannot preserve damaged saved data";
inline constexpr const char *kCannotWrite = "Saved data could not be written";

} // namespace list_store_detail

// A list of records kept as one preference string holding a compact JSON
// array of objects. Every operation on a key runs under that key's lock in
// the process-wide KeyedLock table, so operations on one key never
// interleave, whichever store object or record type issued them. A stored
// value that cannot be read is copied to its backup key and reads as the
// empty list; it stays under its own key until the next write replaces it.
//
// Parsed lists are remembered per key together with the stored text they came
// from; a read reuses them only while the preferences store still holds that
// very text, so a value written by anyone else is always read afresh.
template<typename T>
class ScopedJsonListStore {
public:
    using Json = nlohmann::ordered_json;
    // Turns one stored object into a record; throws for an object it cannot read.
    using Reader = std::function<T(const Json &object)>;
    using Writer = std::function<Json(const T &record)>;
    // Gets the stored list and returns the list to store.
    using Change = std::function<QList<T>(QList<T> list)>;

    ScopedJsonListStore(Reader reader, Writer writer, PreferencesStringStore strings = {})
        : m_core(std::make_shared<Core>())
    {
        m_core->reader = std::move(reader);
        m_core->writer = std::move(writer);
        m_core->strings = strings;
    }

    // The stored list (empty for an absent, empty or damaged value). Fails
    // with SavedDataError when a damaged value cannot be backed up.
    QCoro::Task<QList<T>> read(QString key) const
    {
        std::shared_ptr<Core> core = m_core;
        return zq::KeyedLock::shared().run<QList<T>>(key, [core, key] { return readUnlocked(core, key); });
    }

    // Reads the list, passes it through `change` and stores the result. Fails
    // with SavedDataError when the result cannot be written (the old value
    // stays) or a damaged value cannot be backed up (nothing is written). An
    // error thrown by `change` reaches the caller and nothing is written.
    template<typename F>
    QCoro::Task<void> update(QString key, F &&change) const
    {
        Change fn(std::forward<F>(change));
        std::shared_ptr<Core> core = m_core;
        return zq::KeyedLock::shared().run<void>(key, [core, key, fn = std::move(fn)] { return updateUnlocked(core, key, fn); });
    }

    // Stores a copy of `list` (taken now), after backing up a damaged value.
    QCoro::Task<void> replace(QString key, QList<T> list) const
    {
        std::shared_ptr<Core> core = m_core;
        return zq::KeyedLock::shared().run<void>(key, [core, key, list] { return replaceUnlocked(core, key, list); });
    }

private:
    using Span = list_store_detail::Span;
    struct Cached {
        QString raw;
        QList<T> records;
        // Where each record's text lies in `raw`, when this store wrote it;
        // empty for a value read as found.
        std::vector<Span> spans;
    };
    struct Core {
        Reader reader;
        Writer writer;
        PreferencesStringStore strings;
        QHash<QString, Cached> cache;
    };

    static bool sameText(const QString &a, const QString &b)
    {
        // Both hold one buffer of the same stored value: an unchanged value.
        return a.size() == b.size() && a.constData() == b.constData() && !a.isNull();
    }

    static QCoro::Task<QList<T>> readUnlocked(std::shared_ptr<Core> core, QString key)
    {
        const std::optional<QString> stored = co_await core->strings.read(key);
        if (!stored || stored->isEmpty()) {
            core->cache.remove(key);
            co_return QList<T>();
        }
        const QString raw = *stored;
        if (const auto it = core->cache.constFind(key); it != core->cache.constEnd() && sameText(it->raw, raw))
            co_return it->records;

        QList<T> records;
        bool damaged = false;
        try {
            const std::optional<Json> array = list_store_detail::decodeObjectArray(raw);
            if (!array) {
                damaged = true;
            } else {
                records.reserve(qsizetype(array->size()));
                for (const Json &object : *array)
                    records.append(core->reader(object));
            }
        } catch (...) {
            damaged = true;
        }
        if (damaged) {
            core->cache.remove(key);
            co_await list_store_detail::preserveDamaged(core->strings, key, raw);
            co_return QList<T>();
        }
        core->cache.insert(key, Cached{raw, records});
        co_return records;
    }

    static QCoro::Task<void> writeUnlocked(std::shared_ptr<Core> core, QString key, QList<T> list)
    {
        // Records this store wrote last time keep their text; only new or
        // changed ones go through the writer again.
        QString previousText;
        QHash<const void *, Span> known;
        if (const auto it = core->cache.constFind(key);
            it != core->cache.constEnd() && it->spans.size() == std::size_t(it->records.size())) {
            previousText = it->raw;
            for (qsizetype i = 0; i < it->records.size(); ++i)
                if (const void *identity = list_store_detail::identityOf(it->records.at(i)))
                    known.insert(identity, it->spans[std::size_t(i)]);
        }
        std::vector<QString> encoded;
        encoded.reserve(std::size_t(list.size()));
        std::vector<QStringView> pieces;
        pieces.reserve(std::size_t(list.size()));
        for (const T &record : list) {
            const void *identity = list_store_detail::identityOf(record);
            if (const auto span = identity ? known.constFind(identity) : known.constEnd(); span != known.constEnd()) {
                pieces.push_back(QStringView(previousText).mid(span->first, span->second));
            } else {
                encoded.push_back(list_store_detail::encodeCompact(core->writer(record)));
                pieces.push_back(encoded.back());
            }
        }
        std::vector<Span> spans;
        const QString text = list_store_detail::joinArray(pieces, spans);
        encoded.clear();
        if (!co_await core->strings.write(key, text)) {
            core->cache.remove(key);
            throw SavedDataError(list_store_detail::kCannotWrite);
        }
        core->cache.insert(key, Cached{text, std::move(list), std::move(spans)});
    }

    static QCoro::Task<void> updateUnlocked(std::shared_ptr<Core> core, QString key, Change change)
    {
        QList<T> list = co_await readUnlocked(core, key);
        QList<T> changed = change(std::move(list));
        co_await writeUnlocked(core, key, std::move(changed));
    }

    static QCoro::Task<void> replaceUnlocked(std::shared_ptr<Core> core, QString key, QList<T> list)
    {
        co_await readUnlocked(core, key);
        co_await writeUnlocked(core, key, std::move(list));
    }

    std::shared_ptr<Core> m_core;
};
