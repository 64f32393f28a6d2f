#pragma once

#include "base/keyed_lock.h"
#include "base/async.h"
#include "base/worker_task.h"
#include "services/preferences_string_store.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace list_store_detail {

using Json = nlohmann::ordered_json;

// Start and length, in bytes, of one element's text in a stored array.
using Span = std::pair<qsizetype, qsizetype>;

// Where each object of a stored array lies, when the text is exactly an
// array of objects between optional whitespace (the form this store writes).
// Nothing for anything else: such text is read as one document instead. The
// elements themselves are not checked here.
std::optional<std::vector<Span>> objectSpans(std::string_view text);

// The same, a part at a time: a long text is scanned between turns of the
// event loop.
class ObjectSpanScanner {
public:
    explicit ObjectSpanScanner(std::string_view text);
    // Scans on for about `bytes` more of the text (whole objects); true
    // while there is more to scan.
    bool scan(std::size_t bytes);
    // Where each object lies, once scanning ended; nothing for text of
    // another form.
    std::optional<std::vector<Span>> take();

private:
    enum class State { Scanning, Done, Failed };
    std::string_view m_text;
    std::size_t m_at = 0;
    State m_state = State::Scanning;
    std::vector<Span> m_spans;
};
// One element of a stored array: an object, or a discarded value when the
// text is not one JSON object nested within the store's depth limit.
Json parseElement(std::string_view text);
// The stored text as one JSON array of objects; nothing when it is not JSON
// or not an array of objects.
std::optional<Json> decodeObjectArray(std::string_view raw);
// One compact JSON text, UTF-8.
std::string encodeCompact(const Json &value);
// "[" + the pieces joined by "," + "]"; `spans` gets where each piece lies.
QByteArray joinArray(const std::vector<std::string_view> &pieces, std::vector<Span> &spans);

// A long list is read and written a slice at a time: after this long the
// work lets the event loop take a turn before it goes on, so the interface
// never stalls for a frame on it.
inline constexpr qint64 kSliceNs = 6 * 1000 * 1000;
// How much stored text is scanned between looks at the clock.
inline constexpr std::size_t kScanBytes = 256 * 1024;
// Stored text at least this long is read and written on the worker pool
// (several milliseconds of work); shorter text costs less than the hand-over.
inline constexpr qsizetype kWorkerBytes = 256 * 1024;
// The same for a list of at least this many records.
inline constexpr qsizetype kWorkerRecords = 512;
// The longest a read or write waits for the worker (tens of megabytes of
// notes take about a second).
inline constexpr int kWorkerLimitMs = 30 * 1000;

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
QString backupKey(const QString &key, const QByteArray &raw);
// Copies the damaged text to its backup key unless it is already there;
// fails with SavedDataError "Cannot preserve damaged saved data".
QCoro::Task<void> preserveDamaged(PreferencesStringStore strings, QString key, QByteArray raw);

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
// very text, so a value written by anyone else is always read afresh. A write
// makes the text of new and changed records only: every other record keeps
// the text it has in the stored value, where that text is exactly what the
// writer makes of it. Reading and writing a long list gives the event loop a
// turn every few milliseconds; callers still get the whole list at once.
template<typename T>
class ScopedJsonListStore {
public:
    using Json = nlohmann::ordered_json;
    // Turns one stored object into a record; throws for an object it cannot read.
    using Reader = std::function<T(const Json &object)>;
    using Writer = std::function<Json(const T &record)>;
    // Gets the stored list and returns the list to store.
    using Change = std::function<QList<T>(QList<T> list)>;
    // The same for a change that lets the event loop turn while it works.
    using AsyncChange = std::function<QCoro::Task<QList<T>>(QList<T> list)>;

    // A record type may read and write its own text directly, which a long
    // list needs: `read` gives the record of one stored object's text (the
    // `length` bytes at `at` of the stored value) and whether that text is
    // exactly the writer's (nothing leaves the text to the reader); the
    // record may keep a share of the value to read more of it later.
    // `write` appends exactly the bytes of the writer's object, written
    // compactly. Both may run on the worker pool, so they touch nothing but
    // their arguments (the clock included: `read` leaves a record it would
    // date now to the reader).
    struct TextForm {
        std::function<std::optional<std::pair<T, bool>>(const QByteArray &text, qsizetype at, qsizetype length)> read;
        std::function<void(const T &record, std::string &out)> write;
    };

    ScopedJsonListStore(Reader reader, Writer writer, PreferencesStringStore strings = {}, TextForm text = {})
        : m_core(std::make_shared<Core>())
    {
        m_core->reader = std::move(reader);
        m_core->writer = std::move(writer);
        m_core->strings = strings;
        m_core->text = std::move(text);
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
    // `change` may return the list or a task of it; the key stays locked
    // until that task ends.
    template<typename F>
    QCoro::Task<void> update(QString key, F &&change) const
    {
        std::shared_ptr<Core> core = m_core;
        if constexpr (std::is_same_v<std::invoke_result_t<F &, QList<T>>, QCoro::Task<QList<T>>>) {
            AsyncChange fn(std::forward<F>(change));
            return zq::KeyedLock::shared().run<void>(key, [core, key, fn = std::move(fn)] {
                return updateUnlockedAsync(core, key, fn);
            });
        } else {
            Change fn(std::forward<F>(change));
            return zq::KeyedLock::shared().run<void>(key, [core, key, fn = std::move(fn)] { return updateUnlocked(core, key, fn); });
        }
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
        QByteArray raw;
        QList<T> records;
        // Where each record's text lies in `raw`, and whether that text is
        // exactly what the writer makes of the record; empty for a value read
        // as one document.
        std::vector<Span> spans;
        std::vector<char> reusable;
    };
    struct Core {
        Reader reader;
        Writer writer;
        PreferencesStringStore strings;
        TextForm text;
        QHash<QString, Cached> cache;
    };
    struct Decoded {
        bool damaged = false;
        QList<T> records;
        std::vector<Span> spans;
        std::vector<char> reusable;
    };
    struct Encoded {
        QByteArray text;
        std::vector<Span> spans;
    };

    static bool sameText(const QByteArray &a, const QByteArray &b)
    {
        // Both hold one buffer of the same stored value: an unchanged value.
        return a.size() == b.size() && a.constData() == b.constData() && !a.isNull();
    }

    // Lets the event loop take a turn once the current slice has run long.
    static QCoro::Task<void> yieldIfLong(QElapsedTimer &slice)
    {
        if (slice.nsecsElapsed() < list_store_detail::kSliceNs)
            co_return;
        co_await zq::delay(0);
        slice.restart();
    }

    // Lets go of the list's records a slice at a time; a list shared with
    // anyone else only drops its share.
    static QCoro::Task<void> releaseSliced(QList<T> list)
    {
        QElapsedTimer slice;
        slice.start();
        while (!list.isEmpty() && list.isDetached()) {
            co_await yieldIfLong(slice);
            list.resize(std::max<qsizetype>(0, list.size() - 64));
        }
    }

    enum class ElementRead { Read, NotAnObject, Damaged };
    // One element the general way: parsed, read, and marked reusable when
    // the writer gives its text back unchanged.
    static ElementRead readElement(const Core &core, std::string_view element, T &record, char &reusable)
    {
        const Json object = list_store_detail::parseElement(element);
        if (object.is_discarded())
            return ElementRead::NotAnObject;
        try {
            record = core.reader(object);
            reusable = list_store_detail::encodeCompact(core.writer(record)) == element;
        } catch (...) {
            return ElementRead::Damaged;
        }
        return ElementRead::Read;
    }

    // What the direct reader makes of text of the written form, in one go:
    // nothing for text of another form. Elements it leaves are default
    // records listed in `left`.
    struct DirectRead {
        Decoded decoded;
        std::vector<std::size_t> left;
    };
    static std::optional<DirectRead> readDirect(const Core &core, const QByteArray &raw)
    {
        const std::string_view text(raw.constData(), std::size_t(raw.size()));
        std::optional<std::vector<Span>> spans = list_store_detail::objectSpans(text);
        if (!spans)
            return std::nullopt;
        DirectRead out;
        const std::size_t n = spans->size();
        out.decoded.records.reserve(qsizetype(n));
        out.decoded.reusable.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const Span span = (*spans)[i];
            std::optional<std::pair<T, bool>> direct = core.text.read(raw, span.first, span.second);
            if (!direct) {
                out.left.push_back(i);
                out.decoded.records.append(T());
                continue;
            }
            out.decoded.records.append(std::move(direct->first));
            out.decoded.reusable[i] = direct->second;
        }
        out.decoded.spans = std::move(*spans);
        return out;
    }

    // Element by element when the text has the written form: each element's
    // text is kept, and marked reusable when the writer gives it back
    // unchanged. Anything else is read as one document.
    static QCoro::Task<Decoded> decode(std::shared_ptr<Core> core, QByteArray raw)
    {
        if (core->text.read && raw.size() >= list_store_detail::kWorkerBytes) {
            std::optional<DirectRead> direct;
            try {
                std::function<std::optional<DirectRead>()> work = [core, raw] { return readDirect(*core, raw); };
                direct = co_await zq::onWorker(std::move(work), list_store_detail::kWorkerLimitMs);
            } catch (const TimeoutError &) {
                throw SavedDataError(PreferencesStringStore::kStoreUnavailable);
            }
            if (direct) {
                std::optional<Decoded> finished = co_await finishDirect(core, raw, std::move(*direct));
                if (finished)
                    co_return std::move(*finished);
            }
            co_return co_await decodeWhole(core, raw);
        }
        QElapsedTimer slice;
        slice.start();
        const std::string_view text(raw.constData(), std::size_t(raw.size()));
        Decoded out;
        list_store_detail::ObjectSpanScanner scanner(text);
        while (scanner.scan(list_store_detail::kScanBytes))
            co_await yieldIfLong(slice);
        if (std::optional<std::vector<Span>> spans = scanner.take()) {
            const std::size_t n = spans->size();
            out.records.reserve(qsizetype(n));
            out.reusable.assign(n, 0);
            bool unparsed = false;
            for (std::size_t i = 0; i < n && !unparsed; ++i) {
                if ((i & 15) == 0)
                    co_await yieldIfLong(slice);
                const Span span = (*spans)[i];
                const std::string_view element = text.substr(std::size_t(span.first), std::size_t(span.second));
                if (core->text.read) {
                    if (std::optional<std::pair<T, bool>> direct = core->text.read(raw, span.first, span.second)) {
                        out.records.append(std::move(direct->first));
                        out.reusable[i] = direct->second;
                        continue;
                    }
                }
                out.records.append(T());
                const ElementRead read = readElement(*core, element, out.records.last(), out.reusable[i]);
                if (read == ElementRead::Damaged)
                    co_return Decoded{.damaged = true};
                unparsed = read == ElementRead::NotAnObject;
            }
            if (!unparsed) {
                out.spans = std::move(*spans);
                co_return out;
            }
        }
        co_return co_await decodeWhole(core, raw);
    }

    // The elements the direct reader left, read the general way here (the
    // reader may date a record now); nothing when one is not an object.
    static QCoro::Task<std::optional<Decoded>> finishDirect(std::shared_ptr<Core> core, QByteArray raw, DirectRead direct)
    {
        QElapsedTimer slice;
        slice.start();
        const std::string_view text(raw.constData(), std::size_t(raw.size()));
        Decoded &out = direct.decoded;
        for (std::size_t k = 0; k < direct.left.size(); ++k) {
            if ((k & 15) == 0)
                co_await yieldIfLong(slice);
            const std::size_t i = direct.left[k];
            const Span span = out.spans[i];
            const std::string_view element = text.substr(std::size_t(span.first), std::size_t(span.second));
            const ElementRead read = readElement(*core, element, out.records[qsizetype(i)], out.reusable[i]);
            if (read == ElementRead::NotAnObject)
                co_return std::nullopt;
            if (read == ElementRead::Damaged)
                co_return Decoded{.damaged = true};
        }
        co_return std::move(out);
    }

    // The careful way: one document, read as a whole.
    static QCoro::Task<Decoded> decodeWhole(std::shared_ptr<Core> core, QByteArray raw)
    {
        const std::string_view text(raw.constData(), std::size_t(raw.size()));
        Decoded out;
        try {
            const std::optional<Json> array = list_store_detail::decodeObjectArray(text);
            if (!array)
                co_return Decoded{.damaged = true};
            out.records.reserve(qsizetype(array->size()));
            for (const Json &object : *array)
                out.records.append(core->reader(object));
        } catch (...) {
            co_return Decoded{.damaged = true};
        }
        co_return out;
    }

    // Where each record of `list` that the previous text holds reusably lies
    // in it; the indexes of the others, which go through the writer.
    static std::vector<qsizetype> reusedPieces(const QList<T> &list, const Cached &previous,
                                               std::vector<std::string_view> &pieces)
    {
        const bool spanned = previous.spans.size() == std::size_t(previous.records.size());
        // Where a record of the new list was in the previous one: a change
        // usually keeps the order (a note added in front, one replaced in
        // place), so the previous list is walked alongside, and looked up
        // by identity only where the two part.
        QHash<const void *, qsizetype> known;
        bool indexed = false;
        qsizetype next = 0;
        qsizetype misses = 0;
        const auto previousAt = [&](const void *identity) -> qsizetype {
            for (qsizetype j = next; j < previous.records.size() && j < next + 2; ++j) {
                if (list_store_detail::identityOf(previous.records.at(j)) == identity) {
                    next = j + 1;
                    return j;
                }
            }
            // A few records not found nearby are written afresh (the same
            // text either way); many mean the order changed.
            if (!indexed && ++misses <= 64)
                return -1;
            if (!indexed) {
                indexed = true;
                known.reserve(previous.records.size());
                for (qsizetype j = 0; j < previous.records.size(); ++j)
                    if (const void *id = list_store_detail::identityOf(previous.records.at(j)))
                        known.insert(id, j);
            }
            const qsizetype j = known.value(identity, -1);
            if (j >= 0)
                next = j + 1;
            return j;
        };
        const std::string_view previousText(previous.raw.constData(), std::size_t(previous.raw.size()));
        pieces.assign(static_cast<std::size_t>(list.size()), std::string_view());
        std::vector<qsizetype> fresh;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const void *identity = list_store_detail::identityOf(list.at(i));
            const qsizetype at = spanned && identity ? previousAt(identity) : -1;
            if (at < 0 || !previous.reusable[std::size_t(at)]) {
                fresh.push_back(i);
                continue;
            }
            const Span span = previous.spans[std::size_t(at)];
            pieces[std::size_t(i)] = previousText.substr(std::size_t(span.first), std::size_t(span.second));
        }
        return fresh;
    }

    // The whole text at once through the direct writer, for the worker pool.
    static Encoded encodeDirect(const Core &core, const QList<T> &list, const Cached &previous)
    {
        std::vector<std::string_view> pieces;
        const std::vector<qsizetype> fresh = reusedPieces(list, previous, pieces);
        // Pieces point into `made`, so it must not move once filled.
        std::vector<std::string> made(fresh.size());
        for (std::size_t k = 0; k < fresh.size(); ++k) {
            core.text.write(list.at(fresh[k]), made[k]);
            pieces[std::size_t(fresh[k])] = made[k];
        }
        Encoded out;
        out.text = list_store_detail::joinArray(pieces, out.spans);
        return out;
    }

    // The text of `list`: records the previous text holds reusably keep their
    // piece of it, the others go through the writer.
    static QCoro::Task<Encoded> encode(std::shared_ptr<Core> core, QList<T> list, Cached previous)
    {
        if (core->text.write
            && (previous.raw.size() >= list_store_detail::kWorkerBytes || list.size() >= list_store_detail::kWorkerRecords)) {
            std::function<Encoded()> work = [core, list, previous = std::move(previous)] {
                return encodeDirect(*core, list, previous);
            };
            try {
                Encoded encoded = co_await zq::onWorker(std::move(work), list_store_detail::kWorkerLimitMs);
                co_return encoded;
            } catch (const TimeoutError &) {
                throw SavedDataError(list_store_detail::kCannotWrite);
            }
        }
        QElapsedTimer slice;
        slice.start();
        std::vector<std::string_view> pieces;
        const std::vector<qsizetype> fresh = reusedPieces(list, previous, pieces);
        // Pieces point into `made`, so it must not move once filled.
        std::vector<std::string> made(fresh.size());
        for (std::size_t k = 0; k < fresh.size(); ++k) {
            if ((k & 15) == 0)
                co_await yieldIfLong(slice);
            if (core->text.write)
                core->text.write(list.at(fresh[k]), made[k]);
            else
                made[k] = list_store_detail::encodeCompact(core->writer(list.at(fresh[k])));
            pieces[std::size_t(fresh[k])] = made[k];
        }
        Encoded out;
        out.text = list_store_detail::joinArray(pieces, out.spans);
        co_return out;
    }

    static QCoro::Task<QList<T>> readUnlocked(std::shared_ptr<Core> core, QString key)
    {
        const std::optional<QByteArray> stored = co_await core->strings.readUtf8(key);
        if (!stored || stored->isEmpty()) {
            core->cache.remove(key);
            co_return QList<T>();
        }
        const QByteArray raw = *stored;
        if (const auto it = core->cache.constFind(key); it != core->cache.constEnd() && sameText(it->raw, raw))
            co_return it->records;
        // Records parsed from text that is no longer stored: thousands of
        // them are let go a slice at a time, not all at once.
        if (const auto stale = core->cache.find(key); stale != core->cache.end()) {
            QList<T> records = std::move(stale->records);
            core->cache.erase(stale);
            if (records.size() >= list_store_detail::kWorkerRecords && zq::Worker::pool())
                zq::releaseOnWorker(std::move(records));
            else
                co_await releaseSliced(std::move(records));
        }

        Decoded decoded = co_await decode(core, raw);
        if (decoded.damaged) {
            core->cache.remove(key);
            co_await list_store_detail::preserveDamaged(core->strings, key, raw);
            co_return QList<T>();
        }
        core->cache.insert(key, Cached{raw, decoded.records, std::move(decoded.spans), std::move(decoded.reusable)});
        co_return decoded.records;
    }

    static QCoro::Task<void> writeUnlocked(std::shared_ptr<Core> core, QString key, QList<T> list)
    {
        // Taken, not copied: a failed write forgets it anyway, and a copy of
        // a long list's spans is one more large allocation here.
        Cached previous = core->cache.take(key);
        Encoded encoded = co_await encode(core, list, std::move(previous));
        const bool written = co_await core->strings.writeUtf8(key, encoded.text);
        if (!written) {
            core->cache.remove(key);
            throw SavedDataError(list_store_detail::kCannotWrite);
        }
        std::vector<char> reusable(encoded.spans.size(), 1);
        core->cache.insert(key, Cached{encoded.text, std::move(list), std::move(encoded.spans), std::move(reusable)});
    }

    static QCoro::Task<void> updateUnlocked(std::shared_ptr<Core> core, QString key, Change change)
    {
        QList<T> list = co_await readUnlocked(core, key);
        QList<T> changed = change(std::move(list));
        co_await writeUnlocked(core, key, std::move(changed));
    }

    static QCoro::Task<void> updateUnlockedAsync(std::shared_ptr<Core> core, QString key, AsyncChange change)
    {
        QList<T> list = co_await readUnlocked(core, key);
        QList<T> changed = co_await change(std::move(list));
        co_await writeUnlocked(core, key, std::move(changed));
    }

    static QCoro::Task<void> replaceUnlocked(std::shared_ptr<Core> core, QString key, QList<T> list)
    {
        co_await readUnlocked(core, key);
        co_await writeUnlocked(core, key, std::move(list));
    }

    std::shared_ptr<Core> m_core;
};
