#include "native_registration.h"

#include "deferred_web_view_platform.h"
#include "env_display_preferences.h"
#include "no_cloud_app.h"
#include "no_cloud_auth.h"
#include "no_cloud_documents.h"
#include "no_google_sign_in.h"
#include "qt_app_info.h"
#include "qt_app_paths.h"
#include "qt_link_opener.h"
#include "sqlite_preferences_store.h"
#include "system_clock.h"
#include "web_engine_module.h"

#include "core/private_storage.h"
#include "platform/native_services.h"

#include <QDebug>
#include <QStandardPaths>

void registerNativeServices()
{
    // The data folder holds the preferences and the web session: the user's
    // alone, also when an older build created it open to others. It is used
    // by its real path; where another user could change it, start-up stops
    // before anything is read or written there.
    const PrivateStorage::RealFolder data =
        PrivateStorage::makeRealFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), true);
    NativeServices &s = NativeServices::instance();
    // Document database, authentication, Google Sign-In and the cloud core:
    // this build has no cloud project, so the no-cloud back end stands in.
    s.cloudApp = std::make_shared<NoCloudApp>();
    s.cloudDocuments = std::make_shared<NoCloudDocuments>();
    s.cloudAuth = std::make_shared<NoCloudAuth>();
    s.googleSignIn = std::make_shared<NoGoogleSignIn>();
    s.appInfo = std::make_shared<QtAppInfo>();
    s.paths = std::make_shared<QtAppPaths>(data.path, data.refused);
    s.preferences = std::make_shared<SqlitePreferencesStore>(SqlitePreferencesStore::pathIn(data.path));
    s.display = std::make_shared<EnvDisplayPreferences>();
    s.clock = std::make_shared<SystemClock>();
    s.webView = std::make_shared<DeferredWebViewPlatform>(WebEngineModule::storageRootIn(data.path),
                                                          DeferredWebViewPlatform::defaultModulePath());
    s.linkOpener = std::make_shared<QtLinkOpener>();
    qDebug() << "[Host] Native services registered";
}
