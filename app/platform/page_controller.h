#pragma once

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

class QWidget;

// A script put into every document of a page.
struct UserScript {
    enum class InjectionPoint { documentCreation, documentReady, deferred };
    QString name; // replaces an earlier script of the same name
    QString source;
    InjectionPoint injectionPoint = InjectionPoint::documentCreation;
    bool mainFrameOnly = true;
};

// Per-page settings of an embedded web view.
struct PageSettings {
    QString userAgent;              // empty: the engine's own
    bool scriptsCanOpenWindows = true;
    bool mediaNeedsUserGesture = false;
    bool darkRendering = false;     // no effect where the engine has no forced dark mode
    double zoomFactor = 1.0;
};

// A navigation the page is about to make.
struct NavigationRequest {
    QUrl url;
    bool mainFrame = true;
    // The user pressed a key or mouse button in the page's view moments
    // before; a page's own script cannot set this.
    bool userInitiated = false;
};

// A failed main-frame load. code is the engine's code, stable per cause.
struct PageLoadError {
    QUrl url;
    int code = 0;
    QString domain; // "internal", "connection", "certificate", "http", "ftp", "dns", "other"
    QString description;
    bool cancelled = false; // the load was aborted (by the user, the page or a new load)
};

// A script evaluation that failed in the page (threw, or was rejected).
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// One embedded web page in the shared persistent profile. Implementations: the
// Qt WebEngine page in native/, a recording fake in tests.
class PageController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PageController() override = default;

    // A page-side call: the arguments as one list; the result goes back to the
    // page's promise. A thrown error rejects the promise.
    using Handler = std::function<QCoro::Task<QJsonValue>(QJsonArray args)>;
    // Allow (true) or cancel (false) a navigation. No decider: all proceed.
    using NavigationDecider = std::function<bool(const NavigationRequest &)>;

    // The widget that shows the page (owned by the controller).
    virtual QWidget *view() = 0;

    virtual void load(const QUrl &url) = 0;
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual void reload() = 0;
    virtual void back() = 0;
    virtual bool canGoBack() const = 0;
    virtual void stop() = 0;
    virtual QUrl url() const = 0;

    // Evaluates a script in the page and answers its completion value (JSON
    // types; undefined is an invalid QVariant). Promises are not awaited. Throws
    // TimeoutError past limitMs.
    virtual QCoro::Task<QVariant> evaluate(QString script, int limitMs) = 0;
    // Runs `body` as an async function whose parameters are the keys of
    // `arguments`; answers what it returns, after awaiting it. Throws
    // ScriptError when it throws or rejects, TimeoutError past limitMs.
    virtual QCoro::Task<QJsonValue> callAsyncFunction(QString body, QVariantMap arguments, int limitMs) = 0;

    virtual void addUserScript(const UserScript &script) = 0;
    virtual void removeUserScript(const QString &name) = 0;

    // The page calls handlers with `window.zqBridge.callHandler(name, ...args)`.
    virtual void addHandler(const QString &name, Handler handler) = 0;
    virtual void removeHandler(const QString &name) = 0;

    virtual void setNavigationDecider(NavigationDecider decider) = 0;
    virtual void applySettings(const PageSettings &settings) = 0;

    // True once for each press of a key or mouse button the user made in the
    // page's view within the last few seconds, then false until the next
    // press: whatever a page asks for, one press lets at most one request
    // leave the application.
    virtual bool takeUserActivation() = 0;

signals:
    void loadStarted(const QUrl &url);
    void loadProgress(int percent);
    void loadFinished(const QUrl &url, bool ok);
    void loadFailed(const PageLoadError &error);
    // A main-frame response with an error status (400 and above).
    void httpError(const QUrl &url, int status);
    // The address changed (history updates included).
    void urlChanged(const QUrl &url);
    // The page asked for a new window; none is ever created. userInitiated:
    // the engine saw the user's own gesture behind the request.
    void newWindowRequested(const QUrl &url, bool userInitiated);
    // The page's web process ended (crashed, killed or exited): the page
    // stays blank until it is reloaded. Qt WebEngine tells this once, where
    // other engines tell a render process gone or a content process ended.
    void renderProcessGone(bool crashed, int exitCode);
    // level: 0 info, 1 warning, 2 error
    void consoleMessage(int level, const QString &message, int line, const QString &source);
    // The view drew its first picture since it was last shown: until then
    // its place on screen holds no picture of its own.
    void viewDrawn();
};

Q_DECLARE_METATYPE(PageLoadError)
