#include "qt_web_view_platform.h"

#include "base/async.h"
#include "composited_window.h"
#include "core/build_config.h"
#include "core/private_storage.h"
#include "persisted_cookies.h"
#include "qt_page_controller.h"
#include "web_engine_module.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUuid>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWidget>

#include <stdexcept>

namespace {

WebCookie toWebCookie(const QNetworkCookie &cookie)
{
    WebCookie c;
    c.name = QString::fromUtf8(cookie.name());
    c.domain = cookie.domain();
    c.path = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    if (!cookie.isSessionCookie())
        c.expiry = cookie.expirationDate().toUTC();
    c.secure = cookie.isSecure();
    c.hasValue = !cookie.value().isEmpty();
    return c;
}

QUrl probeOrigin() { return QUrl(QStringLiteral("https://") + QLatin1String(QtWebViewPlatform::kProbeHost) + QLatin1Char('/')); }

} // namespace

QtWebViewPlatform::QtWebViewPlatform(QString storageRoot, QObject *parent) : QObject(parent), m_root(std::move(storageRoot))
{
}

QtWebViewPlatform::~QtWebViewPlatform()
{
    // Pages must be gone by now (the one drawn out of sight goes here); the
    // profile flushes its store on deletion.
    m_outOfSight.reset();
    delete m_storeOpener.data();
    delete m_profile.data();
}

QString QtWebViewPlatform::defaultStorageRoot() { return WebEngineModule::defaultStorageRoot(); }

QStringList QtWebViewPlatform::webStorageFolders()
{
    return {QStringLiteral("Local Storage"), QStringLiteral("Session Storage"), QStringLiteral("IndexedDB"),
            QStringLiteral("databases"),     QStringLiteral("File System"),     QStringLiteral("Service Worker"),
            QStringLiteral("WebStorage"),    QStringLiteral("blob_storage"),    QStringLiteral("shared_proto_db")};
}

bool QtWebViewPlatform::applyPendingStorageWipe(const QString &storageRoot)
{
    const QDir root(storageRoot);
    const QString marker = root.filePath(QString::fromLatin1(kClearStorageMarker));
    if (!QFile::exists(marker))
        return false;
    const QDir profileDir(root.filePath(QStringLiteral("profile")));
    for (const QString &folder : webStorageFolders()) {
        QDir dir(profileDir.filePath(folder));
        if (dir.exists() && !dir.removeRecursively())
            qWarning().noquote() << "[WebView] Could not remove stored page data:" << folder;
    }
    QFile::remove(marker);
    qDebug().noquote() << "[WebView] Page storage of the signed-out session removed";
    return true;
}

QWebEngineProfile *QtWebViewPlatform::profile()
{
    if (m_profile)
        return m_profile;
    // The engine's folders are made drwx------ and checked as the data
    // folder is, by their real paths; where another user could change one,
    // the profile keeps nothing on disk.
    using PrivateStorage::makeRealFolder;
    const PrivateStorage::RealFolder root = makeRealFolder(m_root, true);
    const PrivateStorage::RealFolder store = makeRealFolder(root.path + QStringLiteral("/profile"), true);
    const PrivateStorage::RealFolder cache = makeRealFolder(root.path + QStringLiteral("/cache"), true);
    const bool own = root.refused.isEmpty() && store.refused.isEmpty() && cache.refused.isEmpty();
    if (own)
        applyPendingStorageWipe(root.path);
    else
        qWarning().noquote() << "[WebView] The web session is kept in memory only: its folder is refused";
    // Parented to the application so it goes before the engine shuts down.
    m_profile = own ? new QWebEngineProfile(QStringLiteral("zarqelin"), QCoreApplication::instance())
                    : new QWebEngineProfile(QCoreApplication::instance());
    if (own) {
        m_profile->setPersistentStoragePath(store.path);
        m_profile->setCachePath(cache.path);
        m_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    }
    // No page of ours hands an address of another scheme to the desktop's
    // programs, whatever frame it comes from and whoever pressed it.
    m_profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    watchCookies();
    return m_profile;
}

void QtWebViewPlatform::watchCookies()
{
    QWebEngineCookieStore *store = m_profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this, store](const QNetworkCookie &cookie) {
        if (cookie.domain().endsWith(QLatin1String(kProbeHost))) {
            // Not from inside the store's own notification.
            QMetaObject::invokeMethod(
                store, [store, cookie] { store->deleteCookie(cookie, probeOrigin()); }, Qt::QueuedConnection);
            if (const auto latch = m_probes.take(cookie.name()))
                latch->fire();
            return;
        }
        m_cookies.upsert(toWebCookie(cookie));
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie &cookie) {
        if (!cookie.domain().endsWith(QLatin1String(kProbeHost)))
            m_cookies.erase(toWebCookie(cookie));
    });
    // The store announces a cookie only when it changes, never the ones it
    // loads from disk (loadAllCookies announces nothing in Qt 6.4), and it
    // answers nothing before a page has made the profile's network side: the
    // saved cookies are read from the profile's database, which the engine
    // has not opened yet.
    if (const std::optional<QList<WebCookie>> saved = PersistedCookies::read(m_profile->persistentStoragePath())) {
        for (const WebCookie &cookie : *saved)
            m_cookies.upsert(cookie);
        m_cookies.markRead();
        return;
    }
    qDebug().noquote() << "[WebView] Saved cookies not readable; asking the engine";
    store->loadAllCookies();
    readStoreOnce();
}

QCoro::Task<void> QtWebViewPlatform::readStoreOnce()
{
    QPointer<QtWebViewPlatform> self(this);
    // The store may answer only once the engine's network side runs (with the
    // first page): each probe has its limit, and another follows until one is
    // announced or the profile goes.
    bool announcedSlow = false;
    bool read = false;
    while (!read) {
        try {
            co_await syncStore();
            read = true;
        } catch (const TimeoutError &) {
            if (!announcedSlow)
                qDebug().noquote() << "[WebView] Cookie store slow to answer; asking again";
            announcedSlow = true;
        } catch (const std::exception &e) {
            qDebug().noquote() << "[WebView] Cookie store not read:" << e.what();
            break;
        }
        if (!self)
            break;
    }
    if (read && self)
        m_cookies.markRead();
}

void QtWebViewPlatform::noteStoreReachable() { m_storeReachable = true; }

QCoro::Task<void> QtWebViewPlatform::syncStore()
{
    // The engine's store answers only once a page has made the profile's
    // network side; a blank page does that when no page has yet.
    QPointer<QWebEnginePage> opener;
    if (!m_storeReachable) {
        opener = new QWebEnginePage(m_profile);
        opener->setUrl(QUrl(QStringLiteral("about:blank")));
        m_storeOpener = opener;
        m_storeReachable = true;
    }
    // Its renderer is not kept once the store has answered (or not).
    const auto dropOpener = qScopeGuard([opener] {
        if (opener)
            opener->deleteLater();
    });
    const QByteArray name = "zq_store_probe_" + QByteArray::number(++m_probeSeq);
    auto latch = std::make_shared<zq::Latch>();
    m_probes.insert(name, latch);
    QNetworkCookie probe(name, QUuid::createUuid().toByteArray(QUuid::Id128));
    probe.setPath(QStringLiteral("/"));
    m_profile->cookieStore()->setCookie(probe, probeOrigin());
    QPointer<QtWebViewPlatform> self(this);
    // The store may never announce the probe; the profile may go first.
    const zq::WaitEnd end = co_await latch->wait(kStoreSyncLimitMs, m_profile);
    if (self)
        m_probes.remove(name);
    if (end == zq::WaitEnd::TimedOut)
        throw TimeoutError();
    if (end == zq::WaitEnd::OwnerGone)
        throw OwnerGoneError();
}

QCoro::Task<void> QtWebViewPlatform::prepare()
{
    // Only what readiness needs: the profile, and with it the web engine and
    // its helper processes, start when the first page or cookie read needs
    // them, not before the first frame.
    if (!PrivateStorage::makeRealFolder(m_root, true).ready)
        throw std::runtime_error("web storage folder unavailable");
    if (!QFile::exists(QStringLiteral(":/qtwebchannel/qwebchannel.js")))
        throw std::runtime_error("web channel script missing");
    co_return;
}

QCoro::Task<void> QtWebViewPlatform::warmUp()
{
    QPointer<QtWebViewPlatform> self(this);
    if (!m_profile) {
        co_await zq::delay(0, this);
        if (!self)
            co_return;
        profile();
    }
    if (m_viewsDrawn)
        co_return;
    // Each step in a turn of its own.
    co_await zq::delay(0, this);
    if (!self)
        co_return;
    composeWindows();
    co_await drawViewOutOfSight();
}

QCoro::Task<void> QtWebViewPlatform::drawViewOutOfSight()
{
    QPointer<QWidget> window;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->windowType() == Qt::Window && top->isVisible())
            window = top;
    if (!window)
        co_return;
    QPointer<QtWebViewPlatform> self(this);
    co_await zq::delay(0, this);
    if (!self || !window)
        co_return;
    // One pixel, beneath everything the window shows.
    m_outOfSight = std::make_unique<QtPageController>(profile(), window.data());
    QWidget *view = m_outOfSight->view();
    view->setGeometry(0, 0, 1, 1);
    view->lower();
    view->show();
    co_await zq::waitForSignal(m_outOfSight.get(), &PageController::viewDrawn, kViewWarmUpLimitMs);
    // The window composes the view's picture in its next frames.
    co_await zq::delay(kComposeMs, this);
    if (!self)
        co_return;
    m_outOfSight.reset();
    m_viewsDrawn = true;
}

void QtWebViewPlatform::composeWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->windowType() == Qt::Window && window->isVisible())
            CompositedWindow::switchInPlace(window);
}

CookieView &QtWebViewPlatform::cookies()
{
    profile();
    return m_cookies;
}

std::unique_ptr<PageController> QtWebViewPlatform::createPage(QWidget *parent)
{
    // Before the view exists: Qt would otherwise make the window again when
    // the view's first picture comes, wherever the view is placed by then.
    composeWindows();
    auto page = std::make_unique<QtPageController>(profile(), parent);
    // Its first load brings the profile's network side up.
    connect(page.get(), &PageController::loadStarted, this, &QtWebViewPlatform::noteStoreReachable);
    return page;
}

QCoro::Task<void> QtWebViewPlatform::deleteAllCookies()
{
    profile()->cookieStore()->deleteAllCookies();
    co_await syncStore();
    m_cookies.clear();
}

QCoro::Task<void> QtWebViewPlatform::clearHttpCache()
{
    // Qt 6.4 clears in the background and announces nothing.
    profile()->clearHttpCache();
    co_return;
}

QCoro::Task<void> QtWebViewPlatform::clearWebStorage()
{
    const PrivateStorage::RealFolder root = PrivateStorage::makeRealFolder(m_root, true);
    QSaveFile marker(QDir(root.path).filePath(QString::fromLatin1(kClearStorageMarker)));
    if (!root.ready || !marker.open(QIODevice::WriteOnly) || marker.write("1") != 1 || !marker.commit())
        throw std::runtime_error("storage wipe could not be scheduled");

    const BuildConfig &c = BuildConfig::instance();
    // A named list: a braced temporary does not survive the awaits in this loop.
    const QStringList hosts{c.notebookHost, c.notebookAltHost, c.accountsHost, c.accountManagementHost};
    for (const QString &host : hosts) {
        if (host.trimmed().isEmpty())
            continue;
        co_await wipeOrigin(QUrl(QStringLiteral("https://") + host.trimmed().toLower() + QLatin1Char('/')));
    }
}

QCoro::Task<void> QtWebViewPlatform::wipeOrigin(QUrl origin)
{
    // A blank document under the origin reaches that origin's storage without
    // any network request.
    auto loaded = std::make_shared<zq::Latch>();
    auto wiped = std::make_shared<zq::Latch>();
    // Declared after the latches, so it goes first; the connection holds no
    // reference that could delete a latch while the page is torn down.
    auto page = std::make_unique<QWebEnginePage>(profile());
    page->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    zq::Latch *loadedLatch = loaded.get();
    connect(page.get(), &QWebEnginePage::loadFinished, loadedLatch, [loadedLatch] { loadedLatch->fire(); });
    // Each step has its limit; the profile going away ends it too.
    auto wait = [](std::shared_ptr<zq::Latch> latch, QPointer<QWebEngineProfile> profile) -> QCoro::Task<void> {
        if (!profile)
            throw OwnerGoneError();
        const zq::WaitEnd end = co_await latch->wait(kOriginWipeLimitMs, profile);
        if (end != zq::WaitEnd::Signalled)
            throw TimeoutError();
    };
    page->setHtml(QStringLiteral("<!doctype html><title></title>"), origin);
    try {
        co_await wait(loaded, m_profile);
        page->runJavaScript(QStringLiteral("(function(){try{localStorage.clear();}catch(e){}"
                                           "try{sessionStorage.clear();}catch(e){}"
                                           "try{if(indexedDB.databases){indexedDB.databases().then(function(l){"
                                           "l.forEach(function(d){indexedDB.deleteDatabase(d.name);});});}}catch(e){}"
                                           "return true;})()"),
                            QWebEngineScript::ApplicationWorld, [wiped](const QVariant &) { wiped->fire(); });
        co_await wait(wiped, m_profile);
    } catch (...) {
        qDebug().noquote() << "[WebView] Page storage of" << origin.host() << "not cleared now; cleared at next start";
    }
}
