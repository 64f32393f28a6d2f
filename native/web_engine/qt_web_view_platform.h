#pragma once

#include "base/async.h"
#include "platform/cookie_view.h"
#include "platform/web_view_platform.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QtPageController;

// The Qt WebEngine runtime: one persistent QWebEngineProfile under a storage
// folder, with a value-free cookie view: the cookies the profile saved in an
// earlier run, then every change the profile's cookie store announces.
//
// Qt 6.4 cannot delete the web storage of a live profile. clearWebStorage
// therefore wipes the storage of the service's own origins at once, through a
// blank page per origin, and leaves a marker that makes the next start remove
// every storage folder of the profile before the profile is created.
class QtWebViewPlatform : public QObject, public WebViewPlatform {
    Q_OBJECT
public:
    static constexpr const char *kClearStorageMarker = "clear-web-storage.pending";
    static constexpr const char *kProbeHost = "zq-store-probe.invalid";
    static constexpr int kOriginWipeLimitMs = 2500;
    // How long the cookie store may take to announce a probe cookie.
    static constexpr int kStoreSyncLimitMs = 10000;
    // How long the view drawn out of sight (see warmUp) may take to draw.
    static constexpr int kViewWarmUpLimitMs = 3000;
    // The window's frames after that picture in which it composes it.
    static constexpr int kComposeMs = 50;

    // storageRoot holds "profile/" (persistent storage) and "cache/".
    explicit QtWebViewPlatform(QString storageRoot, QObject *parent = nullptr);
    ~QtWebViewPlatform() override;

    static QString defaultStorageRoot();
    // The storage folders of a profile that hold page storage (not cookies).
    static QStringList webStorageFolders();
    // Removes them when the marker is present, then the marker. Returns true
    // when a wipe ran.
    static bool applyPendingStorageWipe(const QString &storageRoot);

    QCoro::Task<void> prepare() override;
    // Makes the profile, in a turn of its own: that starts the engine, one
    // long step that cannot be split, better taken while a screen waits than
    // when the first page is asked for. Then, each in a turn of its own, the
    // shown windows start drawing composited, as the first page will need,
    // and a view of no page draws one picture out of sight and goes: the
    // window's first composited frame and the view's drawing surface, each
    // long the first time, are then behind, not in the turns after a press.
    QCoro::Task<void> warmUp() override;
    CookieView &cookies() override;
    // The application's windows shown by now draw composited from here on,
    // in place (see CompositedWindow): the page's view needs that of the
    // window it goes into.
    std::unique_ptr<PageController> createPage(QWidget *parent = nullptr) override;
    QCoro::Task<void> deleteAllCookies() override;
    QCoro::Task<void> clearHttpCache() override;
    QCoro::Task<void> clearWebStorage() override;

    // The profile, created on first use.
    QWebEngineProfile *profile();
    bool profileStarted() const { return !m_profile.isNull(); }
    QString storageRoot() const { return m_root; }

private:
    // Every window shown by now draws composited from here on (see
    // CompositedWindow).
    void composeWindows();
    QCoro::Task<void> drawViewOutOfSight();
    void watchCookies();
    void noteStoreReachable();
    // Every earlier store operation has been announced once this completes.
    QCoro::Task<void> syncStore();
    QCoro::Task<void> readStoreOnce();
    QCoro::Task<void> wipeOrigin(QUrl origin);

    QString m_root;
    QPointer<QWebEngineProfile> m_profile;
    CookieView m_cookies;
    QHash<QByteArray, std::shared_ptr<zq::Latch>> m_probes;
    quint64 m_probeSeq = 0;
    // A page of the profile has loaded, so the engine's store answers.
    bool m_storeReachable = false;
    // The blank page that brings the store up when no page has (see syncStore).
    QPointer<QWebEnginePage> m_storeOpener;
    // The view warmUp draws once, while it does.
    std::unique_ptr<QtPageController> m_outOfSight;
    bool m_viewsDrawn = false;
};
