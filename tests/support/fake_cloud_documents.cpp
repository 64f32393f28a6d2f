#include "fake_cloud_documents.h"

#include "base/async.h"
#include "fake_hang.h"
#include "core/local_clock.h"

#include <QElapsedTimer>

namespace {

QString parentOf(const QString &path) { return path.section(QLatin1Char('/'), 0, -2); }

DocumentSnapshot snapshotOf(const QString &path, std::shared_ptr<const DocumentData> content)
{
    DocumentSnapshot s;
    s.path = path;
    s.id = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    s.exists = content != nullptr;
    s.content = std::move(content);
    return s;
}

} // namespace

QList<FakeCloudDocuments::Call> FakeCloudDocuments::callsOf(const QString &op) const
{
    QList<Call> out;
    for (const Call &c : calls)
        if (c.op == op)
            out << c;
    return out;
}

QList<QString> FakeCloudDocuments::documentPaths(const QString &collectionPath) const
{
    QList<QString> out;
    for (const auto &[path, data] : documents)
        if (parentOf(path) == collectionPath)
            out << path;
    return out;
}

QCoro::Task<void> FakeCloudDocuments::pause(bool write)
{
    const Mode m = mode;
    if (m == Mode::Hang)
        co_await hangUntilTeardown();
    if (delayMs > 0)
        co_await zq::delay(delayMs);
    if (m == Mode::Fail)
        throw CloudDocumentsError(failCode, QStringLiteral("scripted failure"));
    if (m == Mode::Offline && write)
        throw CloudDocumentsError(QStringLiteral("unavailable"), QStringLiteral("offline"));
}

DocumentData FakeCloudDocuments::stamped(DocumentData data) const
{
    stampInPlace(data);
    return data;
}

void FakeCloudDocuments::stampInPlace(DocumentData &data) const
{
    if (isServerTimestamp(data)) {
        data = zq::localNow().toUTC().toString(Qt::ISODateWithMs).toStdString();
        return;
    }
    if (data.is_object() || data.is_array())
        for (auto &member : data)
            stampInPlace(member);
}

void FakeCloudDocuments::mergeInto(DocumentData &target, const DocumentData &patch)
{
    if (!target.is_object() || !patch.is_object()) {
        target = patch;
        return;
    }
    for (const auto &item : patch.items()) {
        auto existing = target.find(item.key());
        if (existing != target.end() && existing->is_object() && item.value().is_object())
            mergeInto(*existing, item.value());
        else
            target[item.key()] = item.value();
    }
}

void FakeCloudDocuments::mergeMovingInto(DocumentData &target, DocumentData &&patch)
{
    if (!target.is_object() || !patch.is_object()) {
        target = std::move(patch);
        return;
    }
    for (auto &item : patch.items()) {
        auto existing = target.find(item.key());
        if (existing == target.end())
            target[item.key()] = std::move(item.value());
        else if (existing->is_object() && item.value().is_object())
            mergeMovingInto(*existing, std::move(item.value()));
        else
            *existing = std::move(item.value());
    }
}

QCoro::Task<DocumentSnapshot> FakeCloudDocuments::getDocument(QString path)
{
    calls << Call{QStringLiteral("get"), path, {}, false};
    co_await pause(false);
    if (mode == Mode::Offline) {
        auto cached = cache.find(path);
        if (cached == cache.end())
            throw CloudDocumentsError(QStringLiteral("unavailable"), QStringLiteral("offline, not cached"));
        co_return snapshotOf(path, cached->second);
    }
    auto found = documents.find(path);
    if (found == documents.end())
        co_return snapshotOf(path, nullptr);
    cache[path] = found->second;
    co_return snapshotOf(path, found->second);
}

QCoro::Task<void> FakeCloudDocuments::setDocument(QString path, DocumentData data, bool merge)
{
    calls << Call{QStringLiteral("set"), path, data, merge};
    co_await pause(true);
    stampInPlace(data);
    auto found = documents.find(path);
    if (merge && found != documents.end()) {
        DocumentData merged = *found->second;
        mergeMovingInto(merged, std::move(data));
        data = std::move(merged);
    }
    const Version written = std::make_shared<const DocumentData>(std::move(data));
    documents.insert_or_assign(path, written);
    cache.insert_or_assign(path, written);
}

QCoro::Task<QString> FakeCloudDocuments::addDocument(QString collectionPath, DocumentData data)
{
    calls << Call{QStringLiteral("add"), collectionPath, data, false};
    const QString id = QStringLiteral("auto%1").arg(++m_nextId, 6, 10, QLatin1Char('0'));
    co_await pause(true);
    documents[collectionPath + QLatin1Char('/') + id] = std::make_shared<const DocumentData>(stamped(std::move(data)));
    co_return id;
}

QCoro::Task<std::vector<DocumentSnapshot>> FakeCloudDocuments::getCollection(QString collectionPath)
{
    calls << Call{QStringLiteral("list"), collectionPath, {}, false};
    co_await pause(false);
    const bool offline = mode == Mode::Offline;
    const auto &source = offline ? cache : documents;
    // A server lists its documents away from the interface thread: here
    // thousands are listed a slice at a time, so the fake's own work is not
    // counted as the caller's. (No test removes documents meanwhile.) As a
    // server's index does, only the paths under the collection are visited;
    // the cache is brought up to date in path order beside them.
    constexpr qint64 kListSliceNs = 4 * 1000 * 1000;
    QElapsedTimer slice;
    slice.start();
    const QString prefix = collectionPath + QLatin1Char('/');
    std::vector<DocumentSnapshot> out;
    auto cacheAt = cache.lower_bound(prefix);
    for (auto it = source.lower_bound(prefix); it != source.end() && it->first.startsWith(prefix); ++it) {
        if (slice.nsecsElapsed() >= kListSliceNs) {
            co_await zq::delay(0);
            slice.restart();
            if (!offline)
                cacheAt = cache.lower_bound(it->first);
        }
        if (it->first.indexOf(QLatin1Char('/'), prefix.size()) >= 0)
            continue; // a document of a collection further down
        out.push_back(snapshotOf(it->first, it->second));
        if (offline)
            continue;
        if (cacheAt != cache.end() && cacheAt->first == it->first) {
            cacheAt->second = it->second;
            ++cacheAt;
        } else {
            cacheAt = std::next(cache.emplace_hint(cacheAt, it->first, it->second));
        }
    }
    co_return out;
}
