#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class PageController;
class PreferencesStore;

// Looks after the Google web session in the shared web-view store without
// copying it: tests the store for Google session cookies (presence only),
// records which e-mail owns the stored session and whether it was verified and
// found live, and wipes the store at sign-out. Every operation takes the epoch
// at its start and stops writing once clearOnSignOut raised it.
class PersistentGoogleSession {
public:
    static constexpr int kCookieReadLimitMs = 4000;
    static constexpr int kStoreOpenLimitMs = 5000;

    static constexpr const char *kOwnerKey = "webview_session_owner";
    static constexpr const char *kVerifiedOwnerKey = "webview_session_owner_verified_v1";
    static constexpr const char *kSessionEmailKey = "google_session_email";
    static constexpr const char *kNotebookEmailKey = "notebook_google_email";
    static constexpr const char *kReadyKey = "google_session_ready";
    static constexpr const char *kLegacyVaultKey = "zq_persistent_google_cookies_v3";

    static PersistentGoogleSession &instance();

    int epoch() const { return m_epoch; }
    // Process-wide verdicts of this run.
    static std::optional<QString> verifiedOwnerEmail();
    static std::optional<QString> liveOwnerEmail();
    static int cachedLiveEpoch();

    // true: a session cookie exists; false: an origin was read and none has
    // one; nullopt: no origin could be read. All web views share one store, so
    // `controller` only names whose store is meant.
    QCoro::Task<std::optional<bool>> hasLiveSessionTriState(PageController *controller = nullptr);
    QCoro::Task<bool> hasLiveSession(PageController *controller = nullptr);

    // Confirms the live session and records `email` as the verified owner.
    // `stillCurrent` answering false makes the call stale. True only when
    // everything was written.
    QCoro::Task<bool> lockAndPersistCookies(PageController *controller, QString email,
                                            std::function<bool()> stillCurrent = {});
    // Records `email` as the verified owner without a cookie check.
    QCoro::Task<void> establishVerifiedOwner(QString email);
    // True when the stored session belongs to `email` and is live.
    QCoro::Task<bool> restoreSessionIfAvailable(QString email);
    // Forgets the owner and wipes the web-view store. Never fails.
    QCoro::Task<void> clearOnSignOut();
    // Forgets the in-memory live verdict so the next restore reads the cookies.
    void dropLiveVerdict();

    static QCoro::Task<void> dropLegacyVault(PreferencesStore *store);

    static void setCookieReadLimitMsForTests(int ms);
    static void resetForTests();

private:
    QCoro::Task<bool> lockAndPersist(int e0, QString e, std::function<bool()> stillCurrent, PageController *controller);
    QCoro::Task<bool> restore(int e0, QString e);
    int m_epoch = 0;
};
