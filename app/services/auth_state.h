#pragma once

#include "base/stream.h"
#include "models/user_model.h"
#include "services/auth_mutation_chain.h"
#include "services/auth_timings.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CloudAuth;
class GoogleSignIn;
class PreferencesStore;
struct CloudUser;

// The account service's process-wide state and the helpers its parts share.
// Internal to the account service.
namespace auth_state {

inline constexpr const char *kCachedUserPrefix = "zarqelin_cached_user_";
inline constexpr const char *kCurrentUserUid = "current_user_uid";
inline constexpr const char *kExplicitLogout = "explicit_logout_v1";
inline constexpr const char *kWebSessionActive = "web_session_active";
inline constexpr const char *kLastOpenedNotebook = "last_opened_notebook_id";
inline constexpr const char *kAssignedNotebookPrefix = "zq_assigned_notebook_v1_";

struct State {
    QHash<QString, UserModel> userCache;
    std::optional<UserModel> webSessionUser;
    std::optional<QString> webSessionEmail;
    bool logoutRequestedFlag = false;
    // The logout mark as recorded against each cloud authentication instance.
    std::vector<std::pair<std::weak_ptr<CloudAuth>, bool>> logoutIntent;
    int authGeneration = 0;
    zq::StreamController<UserModel> webUserUpdates;
    zq::StreamController<std::optional<QString>> sessionUidController;
    zq::StreamController<CloudAuth *> authViewChanges;
    AuthMutationChain chain;
    AuthTimings timings;
};

// The live state; a reset for tests replaces it, so work of an earlier state
// compares its pointer and stops.
std::shared_ptr<State> current();
State &state();
void reset();

bool hasCloudApp();
std::shared_ptr<CloudAuth> cloudAuth();
std::shared_ptr<GoogleSignIn> googleSignIn();
// The cloud SDK's current user, anonymous included; absent without a cloud app.
std::optional<CloudUser> rawCloudUser();
std::optional<QString> rawCloudUid();

bool logoutRequested();
void setLogoutRequested(bool value);

QString normalizeEmail(const QString &email);
QString cachedUserKey(const QString &uid);
QString scopedPrefix(const QString &uid);

// The preferences store, or null when it cannot be opened within the limit.
QCoro::Task<PreferencesStore *> openStore();
// The record cached for `uid`, from memory or the preferences store.
QCoro::Task<std::optional<UserModel>> getCachedUser(QString uid);

} // namespace auth_state
