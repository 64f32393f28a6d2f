#include "services/bookmark_service.h"

#include "base/async.h"
#include "base/completion.h"
#include "base/detached.h"
#include "core/preferences.h"
#include "base/worker_task.h"
#include "models/bookmark_stored_text.h"
#include "platform/cloud_app.h"
#include "platform/cloud_auth.h"
#include "platform/cloud_documents.h"
#include "platform/native_services.h"
#include "platform/preferences_store.h"
#include "services/cloud_document_path.h"
#include "services/telemetry_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

struct BookmarkService::SyncRun {
    std::shared_ptr<zq::Completion> done = std::make_shared<zq::Completion>();
    bool result = false;
};

namespace {

QPointer<BookmarkService> s_instance;

// The instance went away (tests reset it) while a synchronisation waited.
struct ServiceGone {};
int s_cloudWaitMs = BookmarkService::kCloudWaitMs;

// What a log line may say about an error: never a path, id, e-mail, token or
// stored text.
// Deleted notes keep nothing of their content (earlier versions kept it all).
QList<BookmarkModel> stripDeletedNoteContent(QList<BookmarkModel> list)
{
    for (BookmarkModel &note : list)
        note = note.tombstone();
    return list;
}

// Removes a deleted note's draft; a draft that cannot be removed stays.
QCoro::Task<void> removeNoteDraft(QString key)
{
    constexpr int kDraftStoreLimitMs = 5000;
    try {
        const std::optional<PreferencesStore *> store = co_await zq::withTimeout(Preferences::obtain(), kDraftStoreLimitMs);
        // Nothing to write for a note that has no draft.
        if (store && *store && (*store)->contains(key)) {
            const std::optional<bool> removed = co_await zq::withTimeout((*store)->remove(key), kDraftStoreLimitMs);
            Q_UNUSED(removed);
        }
    } catch (const std::exception &) {
    }
}

QString logSafe(std::exception_ptr error)
{
    static const QRegularExpression codePattern(QStringLiteral("^[a-z][a-z-]{0,39}$"));
    try {
        std::rethrow_exception(error);
    } catch (const CloudDocumentsError &e) {
        return codePattern.match(e.code()).hasMatch() ? QStringLiteral("cloud error ") + e.code()
                                                      : QStringLiteral("cloud error");
    } catch (const TimeoutError &) {
        return QStringLiteral("timed out");
    } catch (const SavedDataError &e) {
        return e.message();
    } catch (const CloudPathError &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unexpected error");
    }
}

void logLine(const char *what, std::exception_ptr error)
{
    qDebug().noquote() << QStringLiteral("[BookmarkService] ") + QLatin1String(what) + logSafe(error);
}

// A cloud call that outlives our wait keeps its back end alive until it ends.
template<typename T>
QCoro::Task<T> holding(std::shared_ptr<CloudDocuments> db, QCoro::Task<T> call)
{
    if constexpr (std::is_void_v<T>)
        co_await std::move(call);
    else
        co_return co_await std::move(call);
}

bool isBlankText(const nlohmann::ordered_json &value)
{
    if (value.is_null())
        return true;
    // Most ids start with a visible ASCII character: nothing to trim.
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        if (!text.empty() && text.front() > ' ' && text.front() < 0x7F)
            return false;
    }
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    return QString::fromStdString(text).trimmed().isEmpty();
}

// Device list indexed by id; a later duplicate replaces the earlier one in
// its place.
struct NoteIndex {
    QList<BookmarkModel> notes;
    QHash<QString, qsizetype> position;

    void put(const BookmarkModel &note)
    {
        const auto it = position.constFind(note.id());
        if (it != position.constEnd()) {
            notes[*it] = note;
        } else {
            position.insert(note.id(), notes.size());
            notes.append(note);
        }
    }
    const BookmarkModel *find(const QString &id) const
    {
        const auto it = position.constFind(id);
        return it == position.constEnd() ? nullptr : &notes[*it];
    }
};

// The cloud's notes by id; a later duplicate replaces the earlier one in its
// place. Each note is made from its document only once the merge uses it:
// most documents only show that the device already holds the same change.
struct CloudNotes {
    struct Entry {
        QString id;
        zq::DateTime lastChange;
        std::shared_ptr<const DocumentData> data; // shared with the snapshot it came from
        std::optional<BookmarkModel> note;
        qsizetype device = -1; // where the merge found the device's note of this id
        bool undated = false;  // read where the clock is: its note would be made now
    };
    std::vector<Entry> entries;
    QHash<QString, qsizetype> position;

    void put(Entry entry)
    {
        const auto it = position.constFind(entry.id);
        if (it != position.constEnd()) {
            entries[std::size_t(*it)] = std::move(entry);
        } else {
            position.insert(entry.id, qsizetype(entries.size()));
            entries.push_back(std::move(entry));
        }
    }
    Entry *find(const QString &id)
    {
        const auto it = position.constFind(id);
        return it == position.constEnd() ? nullptr : &entries[std::size_t(*it)];
    }
    // The entry's note; its document was checked readable when it was put.
    static const BookmarkModel &noteOf(Entry &entry)
    {
        if (!entry.note) {
            entry.note = BookmarkModel::fromJson(*entry.data);
            entry.data.reset();
        }
        return *entry.note;
    }
};

// Lets the event loop take a turn once the current slice has run long.
QCoro::Task<void> yieldWhenLong(QElapsedTimer &slice)
{
    if (slice.nsecsElapsed() < list_store_detail::kSliceNs)
        co_return;
    co_await zq::delay(0);
    slice.restart();
}

// The longest a synchronisation waits for its work on the worker pool
// (reading or merging tens of thousands of notes takes about a second).
constexpr int kMergeWorkLimitMs = 30 * 1000;
// Fewer notes than this are read and merged right here: it takes less than
// handing them over.
constexpr std::size_t kWorkerNotes = 512;

// Runs `work` on the worker pool when it covers many notes, then folds the
// memory it freed there; otherwise here, at once.
template<typename R>
QCoro::Task<R> runForNotes(std::size_t notes, std::function<R()> work)
{
    if (notes < kWorkerNotes) {
        R result = work();
        co_return result;
    }
    std::function<R()> folding = [work = std::move(work)] {
        R result = work();
        zq::Worker::foldFreedMemory();
        return result;
    };
    R result = co_await zq::onWorker(std::move(folding), kMergeWorkLimitMs);
    co_return result;
}

// What reading the cloud's documents gives: the notes by id. When a
// document's note would be dated now, every document is left in `inOrder`
// instead, to be put into `remote` in order where the clock is.
struct CloudRead {
    CloudNotes remote;
    std::vector<CloudNotes::Entry> inOrder;
};

// Runs on the worker pool: touches nothing but the documents, whose shared
// data nobody changes. What is left of them is let go of here (data whose
// last share a snapshot held is freed), while the interface thread waits
// idle: the documents came from its heap, and freeing them beside its own
// work would stall it on the allocator's lock.
CloudRead readCloudDocuments(std::vector<DocumentSnapshot> documents)
{
    CloudRead out;
    std::vector<CloudNotes::Entry> entries;
    entries.reserve(documents.size());
    bool undated = false;
    for (DocumentSnapshot &document : documents) {
        if (!document.exists || !document.data().is_object())
            continue;
        std::shared_ptr<const DocumentData> data = std::move(document.content);
        const auto id = data->find("id");
        if (id == data->end() || isBlankText(*id)) {
            // The snapshot stays as it came: the note is read from a copy.
            auto named = std::make_shared<DocumentData>(*data);
            (*named)["id"] = document.id.toStdString();
            data = std::move(named);
        }
        const std::optional<zq::DateTime> lastChange = BookmarkModel::lastChangeOf(*data);
        if (!lastChange) {
            undated = true;
            entries.push_back({QString(), zq::DateTime(), std::move(data), std::nullopt, -1, true});
            continue;
        }
        const QString noteId = BookmarkModel::storedText(QByteArrayView(data->at("id").get_ref<const std::string &>()));
        entries.push_back({noteId, *lastChange, std::move(data), std::nullopt});
    }
    if (undated) {
        out.inOrder = std::move(entries);
    } else {
        out.remote.entries.reserve(entries.size());
        out.remote.position.reserve(qsizetype(entries.size()));
        for (CloudNotes::Entry &entry : entries)
            out.remote.put(std::move(entry));
    }
    return out;
}

// What a merge leaves for its synchronisation besides the list to store.
struct MergeOutcome {
    QList<BookmarkModel> uploads;
    QSet<QString> settled; // pending ids the cloud already holds as the device does
};

struct MergeResult {
    QList<BookmarkModel> merged;
    MergeOutcome outcome;
};

// The device list merged with the cloud's notes by each note's last change,
// newest first. Runs on the worker pool: `device` and `pending` are copies,
// `remote` is its own (its documents are made into notes here).
MergeResult mergeWithCloud(const QList<BookmarkModel> &device, CloudNotes &remote, const QSet<QString> &pending)
{
    MergeResult result;
    MergeOutcome &outcome = result.outcome;
    NoteIndex merged;
    const qsizetype remoteCount = qsizetype(remote.entries.size());
    merged.notes.reserve(device.size() + remoteCount);
    merged.position.reserve(device.size() + remoteCount);
    for (const BookmarkModel &note : device)
        merged.put(note.tombstone());
    QSet<QString> uploading;
    for (qsizetype i = 0; i < merged.notes.size(); ++i) {
        const BookmarkModel &note = merged.notes.at(i);
        CloudNotes::Entry *cloud = remote.find(note.id());
        if (cloud)
            cloud->device = i; // the cloud pass below needs no second look-up
        if (!cloud || note.lastChange() > cloud->lastChange) {
            outcome.uploads.append(note);
            uploading.insert(note.id());
        }
    }
    for (CloudNotes::Entry &cloud : remote.entries) {
        if (cloud.device < 0)
            merged.put(CloudNotes::noteOf(cloud));
        else if (cloud.lastChange > merged.notes.at(cloud.device).lastChange())
            merged.notes[cloud.device] = CloudNotes::noteOf(cloud);
        else if (!pending.contains(cloud.id))
            cloud.data.reset(); // not needed: freed as the merge passes it
    }
    // A pending id is settled once the cloud holds the device copy (a write
    // that timed out after it was stored, or a newer cloud copy that won
    // above); any other device copy is sent again so the id can clear.
    for (const QString &id : pending) {
        const BookmarkModel *mine = merged.find(id);
        CloudNotes::Entry *cloud = remote.find(id);
        if (!mine || (cloud && mine->toJson() == CloudNotes::noteOf(*cloud).toJson()))
            outcome.settled.insert(id);
        else if (!uploading.contains(id))
            outcome.uploads.append(*mine);
    }
    // Their texts are read here, not note by note as each upload starts.
    for (const BookmarkModel &note : outcome.uploads)
        static_cast<void>(note.fields());
    // Sorted by keys taken once: the notes themselves lie all over memory.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(std::size_t(merged.notes.size()));
    for (qsizetype i = 0; i < merged.notes.size(); ++i)
        order.emplace_back(merged.notes.at(i).sortTime().microsecondsSinceEpoch(), i);
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    result.merged.reserve(merged.notes.size());
    // A deletion from another device (or an earlier version) keeps no text
    // here either.
    for (const auto &[time, i] : order)
        result.merged.append(merged.notes.at(i).tombstone());
    return result;
}

// Reads the device list into the store's memory, so that a long list is
// decoded on the worker while the cloud's documents arrive. A failure shows
// again in the merge that follows, which reports it.
QCoro::Task<void> warmDeviceList(ScopedJsonListStore<BookmarkModel> store, QString key)
{
    try {
        const QList<BookmarkModel> notes = co_await store.read(key);
        Q_UNUSED(notes);
    } catch (...) {
    }
}

// The merge on the worker pool; `remote` is emptied there, `outcome`
// outlives the task.
QCoro::Task<QList<BookmarkModel>> mergeOnWorker(QList<BookmarkModel> device, std::shared_ptr<CloudNotes> remote,
                                                QSet<QString> pending, MergeOutcome *outcome)
{
    // The cloud's notes are let go of on the worker too, before it answers
    // (see readCloudDocuments).
    const std::size_t notes = std::size_t(device.size()) + remote->entries.size();
    std::function<MergeResult()> merging = [device = std::move(device), remote, pending] {
        CloudNotes cloud = std::move(*remote);
        return mergeWithCloud(device, cloud, pending);
    };
    MergeResult result = co_await runForNotes(notes, std::move(merging));
    *outcome = std::move(result.outcome);
    QList<BookmarkModel> merged = std::move(result.merged);
    co_return merged;
}

} // namespace

BookmarkService::BookmarkService(QObject *parent)
    : ChangeNotifier(parent),
      m_store(&BookmarkModel::fromJson, [](const BookmarkModel &note) { return note.toJson(); }, {},
              {.read = [](const QByteArray &text, qsizetype at, qsizetype length)
                           -> std::optional<std::pair<BookmarkModel, bool>> {
                   // A synchronisation needs only ids and times: the texts
                   // are read when a screen or a write asks for them.
                   std::optional<BookmarkStoredText::Read> read = BookmarkStoredText::readDeferred(text, at, length);
                   if (!read)
                       return std::nullopt;
                   return std::pair<BookmarkModel, bool>(std::move(read->note), read->canonical);
               },
               .write = &BookmarkStoredText::write})
{
}

BookmarkService &BookmarkService::instance()
{
    if (!s_instance) {
        s_instance = new BookmarkService(QCoreApplication::instance());
        s_instance->initAuthListener();
    }
    return *s_instance;
}

void BookmarkService::resetForTests()
{
    delete s_instance.data();
    s_instance = nullptr;
    s_cloudWaitMs = kCloudWaitMs;
}

void BookmarkService::setCloudWaitMsForTests(int ms) { s_cloudWaitMs = ms; }

std::shared_ptr<CloudAuth> BookmarkService::activeAuth() const
{
    const NativeServices &services = NativeServices::instance();
    if (!services.cloudApp || !services.cloudApp->hasDefaultApp())
        return nullptr;
    return services.cloudAuth;
}

std::shared_ptr<CloudDocuments> BookmarkService::database() const
{
    const NativeServices &services = NativeServices::instance();
    if (!services.cloudApp || !services.cloudApp->hasDefaultApp())
        return nullptr;
    return services.cloudDocuments;
}

std::optional<QString> BookmarkService::resolveCurrentUserId() const
{
    if (const auto auth = activeAuth()) {
        const std::optional<CloudUser> user = auth->currentUser();
        if (user && !user->uid.isEmpty())
            return user->uid;
    }
    try {
        const std::optional<UserModel> cached = AuthService().cachedCurrentUser();
        if (cached && !cached->uid().isEmpty())
            return cached->uid();
    } catch (...) {
        // fall through to the web session
    }
    const QString email = AuthService().webSessionEmail().value_or(QString()).trimmed().toLower();
    if (!email.isEmpty())
        return QStringLiteral("web_") + email;
    return std::nullopt;
}

QString BookmarkService::keyFor(const std::optional<QString> &userId)
{
    if (!userId || userId->isEmpty())
        return QString::fromLatin1(kLegacyKey);
    return QStringLiteral("zarqelin_") + *userId + QStringLiteral("_saved_bookmarks");
}

bool BookmarkService::canSyncToFirestore(const QString &userId) const
{
    if (userId.isEmpty() || userId.startsWith(QLatin1String("web_")))
        return false;
    const auto auth = activeAuth();
    if (!auth)
        return false;
    const std::optional<CloudUser> user = auth->currentUser();
    return user && user->uid == userId;
}

void BookmarkService::initAuthListener()
{
    QPointer<BookmarkService> self(this);
    try {
        if (const auto auth = activeAuth()) {
            m_cloudAuthSubscription = auth->authStateChanges().listen(
                [self](const std::optional<CloudUser> &user) {
                    if (!self)
                        return;
                    if (user && !user->uid.isEmpty()) {
                        emit self->changed();
                        zq::runDetached(self->syncWithCloud(user->uid));
                    } else {
                        self->m_pendingCloudIds.clear();
                        emit self->changed();
                    }
                },
                [](std::exception_ptr) {});
        }
    } catch (...) {
        // the other triggers still run
    }
    try {
        m_userSubscription = m_auth.userStream().listen(
            [self](const std::optional<UserModel> &user) {
                if (self)
                    self->onUserReported(user ? std::optional<QString>(user->uid()) : std::nullopt);
            },
            [](std::exception_ptr) {});
    } catch (...) {
        // the foreground trigger still runs
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_appState = QGuiApplication::applicationState();
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            const bool resumed = state == Qt::ApplicationActive && m_appState != Qt::ApplicationActive;
            m_appState = state;
            if (resumed)
                zq::runDetached(syncWithCloud());
        });
    }
}

void BookmarkService::onUserReported(const std::optional<QString> &userId)
{
    if (!userId) {
        m_pendingCloudIds.clear();
        emit changed();
        return;
    }
    emit changed();
    zq::runDetached(syncWithCloud(*userId));
}

QString BookmarkService::draftKeyFor(const std::optional<QString> &owner, const std::optional<QString> &noteId)
{
    const QString last = noteId.value_or(QStringLiteral("new"));
    if (!owner)
        return QStringLiteral("zarqelin_draft_note_") + last;
    return QStringLiteral("zarqelin_") + *owner + QStringLiteral("_draft_note_") + last;
}

QCoro::Task<QList<BookmarkModel>> BookmarkService::getBookmarks()
{
    const QString key = keyFor(resolveCurrentUserId());
    QList<BookmarkModel> notes = co_await m_store.read(key);
    notes.removeIf([](const BookmarkModel &note) { return note.isDeleted(); });
    // Screens show the texts: those of a long list not read yet are read on
    // the worker, not where the screen draws.
    const std::size_t count = std::size_t(notes.size());
    std::function<QList<BookmarkModel>()> reading = [notes = std::move(notes)] {
        for (const BookmarkModel &note : notes)
            static_cast<void>(note.fields());
        return notes;
    };
    QList<BookmarkModel> read = co_await runForNotes(count, std::move(reading));
    co_return read;
}

QCoro::Task<bool> BookmarkService::isBookmarked(QString id)
{
    const QList<BookmarkModel> notes = co_await getBookmarks();
    co_return std::any_of(notes.cbegin(), notes.cend(), [&](const BookmarkModel &note) { return note.id() == id; });
}

QCoro::Task<void> BookmarkService::addBookmark(BookmarkModel note, std::optional<QString> userId)
{
    const std::optional<QString> owner = userId ? userId : resolveCurrentUserId();
    QPointer<BookmarkService> self(this);
    const QString key = keyFor(owner);
    const auto change = [note](QList<BookmarkModel> list) {
        list.removeIf([&](const BookmarkModel &n) { return n.id() == note.id(); });
        list.prepend(note);
        return stripDeletedNoteContent(std::move(list));
    };
    co_await m_store.update(key, change);
    if (!self)
        co_return;
    emit changed();
    if (owner && canSyncToFirestore(*owner))
        zq::runDetached(pushToCloud(note, *owner));
}

QCoro::Task<void> BookmarkService::deleteBookmark(QString id, std::optional<QString> userId)
{
    const std::optional<QString> owner = userId ? userId : resolveCurrentUserId();
    const zq::DateTime now = zq::DateTime::now();
    std::optional<BookmarkModel> tombstone;
    QPointer<BookmarkService> self(this);
    const QString key = keyFor(owner);
    const auto change = [&tombstone, id, now](QList<BookmarkModel> list) {
        for (BookmarkModel &note : list) {
            if (note.id() == id) {
                // Only what synchronisation needs stays: the text is gone.
                note = note.copyWith(now, {.deletedAt = now}).tombstone();
                tombstone = note;
                break;
            }
        }
        return stripDeletedNoteContent(std::move(list));
    };
    co_await m_store.update(key, change);
    if (tombstone)
        co_await removeNoteDraft(draftKeyFor(owner, id));
    if (!self)
        co_return;
    emit changed();
    if (tombstone && owner && canSyncToFirestore(*owner))
        zq::runDetached(pushToCloud(*tombstone, *owner));
}

QCoro::Task<void> BookmarkService::pushToCloud(BookmarkModel note, QString userId)
{
    const std::shared_ptr<CloudDocuments> db = database();
    if (!canSyncToFirestore(userId) || !db)
        co_return;
    const QString id = note.id();
    QPointer<BookmarkService> self(this);
    std::exception_ptr failure;
    try {
        const QString path = cloudPath({QString::fromLatin1(kUsersCollection), userId,
                                        QString::fromLatin1(kNotesCollection), id});
        nlohmann::ordered_json fields = note.toJson();
        // Written with merge: a tombstone empties the citations too.
        if (note.isDeleted() && !fields.contains("citations"))
            fields["citations"] = nlohmann::ordered_json::array();
        QCoro::Task<void> write = holding<void>(db, db->setDocument(path, std::move(fields), true));
        if (!co_await zq::withTimeout(std::move(write), s_cloudWaitMs))
            failure = std::make_exception_ptr(TimeoutError());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        if (m_pendingCloudIds.remove(id))
            emit changed();
        co_return;
    }
    logLine("Cloud push skipped/failed: ", failure);
    if (!m_pendingCloudIds.contains(id)) {
        m_pendingCloudIds.insert(id);
        emit changed();
    }
}

QCoro::Task<void> BookmarkService::migrateLegacyNotes(QString key)
{
    const QString legacyKey = QString::fromLatin1(kLegacyKey);
    const ScopedJsonListStore<BookmarkModel> store = m_store;
    QPointer<BookmarkService> self(this);
    const QList<BookmarkModel> legacy = co_await store.read(legacyKey);
    if (legacy.isEmpty())
        co_return;
    const auto mergeIn = [legacy](QList<BookmarkModel> list) {
        NoteIndex index;
        for (const BookmarkModel &note : list)
            index.put(note);
        for (const BookmarkModel &note : legacy)
            if (!index.find(note.id()))
                index.put(note);
        return stripDeletedNoteContent(index.notes);
    };
    co_await store.update(key, mergeIn);
    // Only what was moved leaves the shared list: a note saved there
    // meanwhile stays for the next run.
    const auto removeMoved = [legacy](QList<BookmarkModel> list) {
        QHash<QString, BookmarkModel> moved;
        for (const BookmarkModel &note : legacy)
            moved.insert(note.id(), note);
        list.removeIf([&](const BookmarkModel &note) {
            const auto it = moved.constFind(note.id());
            return it != moved.constEnd() && *it == note;
        });
        return list;
    };
    co_await store.update(legacyKey, removeMoved);
    if (self)
        emit changed();
}

QCoro::Task<bool> BookmarkService::syncWithCloud(std::optional<QString> userId)
{
    const std::optional<QString> uid = userId ? userId : resolveCurrentUserId();
    if (!uid || uid->isEmpty())
        co_return false;
    if (canSyncToFirestore(*uid)) {
        std::shared_ptr<SyncRun> run = m_runningSync;
        if (m_isSyncing && run)
            m_resyncRequested = true;
        else
            run = startSync(*uid);
        co_await zq::Completion::wait(run->done);
        co_return run->result;
    }
    try {
        const QString key = keyFor(uid);
        co_await migrateLegacyNotes(key);
        co_return true;
    } catch (...) {
        logLine("Local legacy migration failed: ", std::current_exception());
    }
    co_return false;
}

std::shared_ptr<BookmarkService::SyncRun> BookmarkService::startSync(const QString &userId)
{
    auto run = std::make_shared<SyncRun>();
    m_isSyncing = true;
    m_runningSync = run;
    zq::runDetached(performCloudSync(userId, run));
    return run;
}

QCoro::Task<void> BookmarkService::performCloudSync(QString userId, std::shared_ptr<SyncRun> run)
{
    QPointer<BookmarkService> self(this);
    const ScopedJsonListStore<BookmarkModel> store = m_store;
    const QString key = keyFor(userId);
    const int limit = s_cloudWaitMs;
    bool result = false;
    try {
        co_await migrateLegacyNotes(key);
        const std::shared_ptr<CloudDocuments> db = self ? database() : nullptr;
        if (db) {
            const QString collection = cloudPath({QString::fromLatin1(kUsersCollection), userId,
                                                  QString::fromLatin1(kNotesCollection)});
            zq::runDetached(warmDeviceList(store, key));
            QCoro::Task<std::vector<DocumentSnapshot>> read =
                holding<std::vector<DocumentSnapshot>>(db, db->getCollection(collection));
            std::vector<DocumentSnapshot> documents = co_await zq::withTimeoutOrThrow(std::move(read), limit);

            // Thousands of notes are read, merged and let go of on the
            // worker pool, so the window keeps drawing meanwhile.
            const std::size_t count = documents.size();
            std::function<CloudRead()> reading = [documents = std::move(documents)]() mutable {
                return readCloudDocuments(std::move(documents));
            };
            CloudRead cloudRead = co_await runForNotes(count, std::move(reading));
            if (!self)
                throw ServiceGone();
            auto remote = std::make_shared<CloudNotes>(std::move(cloudRead.remote));
            QElapsedTimer slice;
            slice.start();
            for (CloudNotes::Entry &entry : cloudRead.inOrder) {
                co_await yieldWhenLong(slice);
                if (!entry.undated) {
                    remote->put(std::move(entry));
                    continue;
                }
                // An unreadable document is skipped.
                try {
                    // Read at once: no creation time, so made now.
                    const BookmarkModel note = BookmarkModel::fromJson(*entry.data);
                    remote->put({note.id(), note.lastChange(), nullptr, note});
                } catch (...) {
                }
            }
            zq::releaseOnWorker(std::move(cloudRead.inOrder));

            MergeOutcome outcome;
            const auto merge = [remote, &outcome, pending = m_pendingCloudIds](QList<BookmarkModel> device) {
                return mergeOnWorker(std::move(device), remote, pending, &outcome);
            };
            co_await store.update(key, merge);
            if (!self)
                throw ServiceGone();
            for (const QString &id : outcome.settled)
                m_pendingCloudIds.remove(id);

            // Started a slice at a time; they still run side by side.
            std::vector<QCoro::Task<void>> pushes;
            pushes.reserve(std::size_t(outcome.uploads.size()));
            slice.restart();
            for (const BookmarkModel &note : outcome.uploads) {
                co_await yieldWhenLong(slice);
                if (!self)
                    throw ServiceGone();
                pushes.push_back(pushToCloud(note, userId));
            }
            for (QCoro::Task<void> &push : pushes)
                co_await std::move(push);
            if (!self)
                throw ServiceGone();
            emit changed();
            result = m_pendingCloudIds.isEmpty();
        }
    } catch (...) {
        if (self)
            logLine("syncWithCloud failed: ", std::current_exception());
        result = false;
    }
    if (self) {
        m_isSyncing = false;
        if (m_runningSync == run)
            m_runningSync.reset();
        if (m_resyncRequested) {
            m_resyncRequested = false;
            zq::runDetached(syncWithCloud());
        }
    }
    run->result = result;
    run->done->complete();
}
