#pragma once

#include "core/notifier.h"
#include "base/stream.h"
#include "models/bookmark_model.h"
#include "services/auth_service.h"
#include "services/scoped_json_list_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class CloudAuth;
class CloudDocuments;

// The saved notes of the current user: one list per user on the device,
// mirrored both ways with the user's cloud notes collection
// users/<uid>/bookmarks/<note id> (cloud-account users only; a "web_" user
// stays on the device). Deleting leaves a tombstone so the deletion reaches
// every device; a synchronisation merges by each note's last change. Notes
// saved while nobody is known go to a shared legacy list and move into the
// next user's list that synchronises.
//
// One instance for the process. Listeners connect to changed(), emitted after
// every change of the stored notes and of the set of notes waiting for upload.
// Nothing here throws to screens except the device store's SavedDataError.
class BookmarkService : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr int kCloudWaitMs = 8000;
    static constexpr const char *kLegacyKey = "zarqelin_saved_bookmarks";
    static constexpr const char *kUsersCollection = "users";
    static constexpr const char *kNotesCollection = "bookmarks";

    // Made on first use, owned by the application object.
    static BookmarkService &instance();

    // The current user's notes without tombstones, in stored order.
    QCoro::Task<QList<BookmarkModel>> getBookmarks();
    QCoro::Task<bool> isBookmarked(QString id);

    // Stores the note (as given) at the front of the owner's list, replacing
    // any note with its id, tells the listeners, then starts its cloud write
    // without waiting. The owner is `userId` when given, else the current
    // user. Fails with SavedDataError when the list cannot be written.
    QCoro::Task<void> addBookmark(BookmarkModel note, std::optional<QString> userId = std::nullopt);
    // Turns the note into a tombstone (deleted and changed now), tells the
    // listeners, then starts the tombstone's cloud write. An unknown id
    // changes nothing and writes nothing to the cloud.
    QCoro::Task<void> deleteBookmark(QString id, std::optional<QString> userId = std::nullopt);

    // For the signed-in cloud account: a full two-way synchronisation, true
    // when nothing is left waiting for upload. A call while one runs joins it
    // (same result) and asks for exactly one more run afterwards. For any
    // other user: moves the legacy list into the user's list; true unless
    // that fails. False without a user. Never fails.
    QCoro::Task<bool> syncWithCloud(std::optional<QString> userId = std::nullopt);

    int pendingSyncCount() const { return int(m_pendingCloudIds.size()); }
    bool hasPendingSync() const { return !m_pendingCloudIds.isEmpty(); }
    bool isSyncing() const { return m_isSyncing; }

    // The cloud account's uid, else the cached account's uid, else "web_" +
    // the web-session e-mail, else nothing.
    std::optional<QString> resolveCurrentUserId() const;
    // "zarqelin_<uid>_saved_bookmarks", or the legacy key for no or an empty uid.
    static QString keyFor(const std::optional<QString> &userId);
    // The note editor's draft of a note (or of a new note) of an owner:
    // "zarqelin_<owner>_draft_note_<id or new>", or "zarqelin_draft_note_..."
    // without an owner. A deletion removes the note's draft with it.
    static QString draftKeyFor(const std::optional<QString> &owner, const std::optional<QString> &noteId);

    static void resetForTests();
    static void setCloudWaitMsForTests(int ms);

private:
    struct SyncRun;

    explicit BookmarkService(QObject *parent);
    void initAuthListener();

    std::shared_ptr<CloudAuth> activeAuth() const;
    std::shared_ptr<CloudDocuments> database() const;
    bool canSyncToFirestore(const QString &userId) const;

    std::shared_ptr<SyncRun> startSync(const QString &userId);
    QCoro::Task<void> pushToCloud(BookmarkModel note, QString userId);
    QCoro::Task<void> performCloudSync(QString userId, std::shared_ptr<SyncRun> run);
    QCoro::Task<void> migrateLegacyNotes(QString key);
    void onUserReported(const std::optional<QString> &userId);

    ScopedJsonListStore<BookmarkModel> m_store;
    QSet<QString> m_pendingCloudIds;
    bool m_isSyncing = false;
    std::shared_ptr<SyncRun> m_runningSync;
    bool m_resyncRequested = false;
    Qt::ApplicationState m_appState = Qt::ApplicationInactive;

    AuthService m_auth;
    zq::Subscription m_cloudAuthSubscription;
    zq::Subscription m_userSubscription;
};
