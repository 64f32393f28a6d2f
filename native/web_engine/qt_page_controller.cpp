/*
 * Runs one Qt WebEngine page and its view behind the PageController interface. Calls from the page
 * arrive through the web channel at the bridge backend, go to a named handler in dispatch, and are
 * answered by running a script in the page. Calls into the page run a script and wait on a latch,
 * which the script's result, a time limit or the end of this controller releases. An event filter
 * over the view's widgets notes the user's presses, which navigation decisions and
 * takeUserActivation then ask about, and when the view has first drawn after being shown.
 */
#include "qt_page_controller.h"

#include "base/async.h"

#include <QChildEvent>
#include <QFile>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QUuid>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

// The engine page: navigation decisions and console messages are virtuals.
class ZqWebPage : public QWebEnginePage {
public:
    ZqWebPage(QWebEngineProfile *profile, QtPageController *owner) : QWebEnginePage(profile, owner), m_owner(owner) {}
    // While this is empty, each navigation is accepted. The controller's destructor empties it
    // before the view goes, so that tearing down the view cannot call into whatever the decider
    // captured.
    PageController::NavigationDecider decider;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!decider)
            return true;
        // Qt 6.4 does not tell who started a navigation (a script's location
        // change is a "link click" too); the user's own recent press does.
        Q_UNUSED(type);
        return decider(NavigationRequest{url, isMainFrame, m_owner->hasRecentUserInput()});
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        emit m_owner->consoleMessage(static_cast<int>(level), message, line, source);
    }

private:
    QtPageController *m_owner;
};

// The object the page reaches through the web channel.
class ZqBridgeBackend : public QObject {
    Q_OBJECT
public:
    explicit ZqBridgeBackend(QtPageController *owner) : QObject(owner), m_owner(owner) {}

public slots:
    // Nothing awaits the task that dispatch returns. The coroutine runs on without it, and the
    // answer reaches the page through answerPage, not as this slot's result.
    void call(const QString &callId, const QString &name, const QJsonArray &args)
    {
        m_owner->dispatch(callId, name, args);
    }
    void settle(const QString &callId, bool ok, const QJsonValue &value) { m_owner->settleAsync(callId, ok, value); }

private:
    QtPageController *m_owner;
};

// Shared by the waiting callAsyncFunction and the m_asyncCalls table, so settleAsync can take the
// entry out of the table while the waiter still reads ok and value from it.
struct QtPageController::AsyncCall {
    std::shared_ptr<zq::Latch> latch = std::make_shared<zq::Latch>();
    bool ok = false;
    QJsonValue value;
};

namespace {

QString bridgeSource()
{
    QString source;
    // The order counts: Qt's channel client is defined before the bridge script runs. The newline
    // after each file keeps a last line without one from running into the next file. A missing
    // file is logged and the rest still goes in.
    for (const char *path : {":/qtwebchannel/qwebchannel.js", ":/webscripts/page_bridge.js"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly))
            source += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
        else
            qWarning().noquote() << "[WebView] Bridge script missing:" << path;
    }
    return source;
}

QWebEngineScript toEngineScript(const UserScript &script)
{
    QWebEngineScript s;
    s.setName(script.name);
    s.setSourceCode(script.source);
    // The same world as the web channel, evaluate and callAsyncFunction use, so they share one
    // window object with these scripts.
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(!script.mainFrameOnly);
    switch (script.injectionPoint) {
    case UserScript::InjectionPoint::documentCreation:
        s.setInjectionPoint(QWebEngineScript::DocumentCreation);
        break;
    case UserScript::InjectionPoint::documentReady:
        s.setInjectionPoint(QWebEngineScript::DocumentReady);
        break;
    case UserScript::InjectionPoint::deferred:
        s.setInjectionPoint(QWebEngineScript::Deferred);
        break;
    }
    return s;
}

QString jsonLiteral(const QJsonValue &value)
{
    // A one-element array keeps scalars encodable; the element is the literal.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the array's brackets, which compact output has as its first and last bytes. The
    // text say "hi" is encoded as ["say \"hi\""] and leaves "say \"hi\"", quoted and escaped,
    // ready to stand in a script.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString domainName(QWebEngineLoadingInfo::ErrorDomain domain)
{
    switch (domain) {
    case QWebEngineLoadingInfo::InternalErrorDomain: return QStringLiteral("internal");
    case QWebEngineLoadingInfo::ConnectionErrorDomain: return QStringLiteral("connection");
    case QWebEngineLoadingInfo::CertificateErrorDomain: return QStringLiteral("certificate");
    case QWebEngineLoadingInfo::HttpErrorDomain: return QStringLiteral("http");
    case QWebEngineLoadingInfo::FtpErrorDomain: return QStringLiteral("ftp");
    case QWebEngineLoadingInfo::DnsErrorDomain: return QStringLiteral("dns");
    case QWebEngineLoadingInfo::HttpStatusCodeDomain: return QStringLiteral("http-status");
    default: return QStringLiteral("other");
    }
}

constexpr int kAbortedCode = -3; // Chromium's ERR_ABORTED

// A script answer: its limit, or this page's end, ends the wait.
QCoro::Task<void> waitForAnswer(std::shared_ptr<zq::Latch> answered, int limitMs, const QObject *page)
{
    // A negative limit counts as 0. The page may be gone when the wait ends, so it is only handed
    // to the wait and not touched afterwards. Both ways of ending without an answer become
    // exceptions, so callers read a result only after a normal return.
    const zq::WaitEnd end = co_await answered->wait(std::max(0, limitMs), page);
    if (end == zq::WaitEnd::TimedOut)
        throw TimeoutError();
    if (end == zq::WaitEnd::OwnerGone)
        throw OwnerGoneError();
}

} // namespace

QtPageController::QtPageController(QWebEngineProfile *profile, QWidget *parent)
    : m_view(new QWebEngineView(parent)), m_viewObject(m_view.data())
{
    // The page belongs to the controller, so it survives its view's parent.
    m_page = new ZqWebPage(profile, this);
    m_view->setPage(m_page);
    m_channel = new QWebChannel(this);
    m_backend = new ZqBridgeBackend(this);
    // Registered before the page gets the channel: a channel client learns of the objects when it
    // connects, so one added later would be unknown to it.
    m_channel->registerObject(QStringLiteral("zqBridgeBackend"), m_backend);
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);

    UserScript bridge;
    bridge.name = QString::fromLatin1(kBridgeScriptName);
    bridge.source = bridgeSource();
    // In place before the page's own scripts run. It goes in by name like other user scripts, so
    // adding or removing a script named kBridgeScriptName later would replace or drop the bridge.
    bridge.injectionPoint = UserScript::InjectionPoint::documentCreation;
    bridge.mainFrameOnly = true;
    addUserScript(bridge);

    m_page->settings()->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    // On the page itself too, whatever profile it was made in.
    m_page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    wireEvents();
    watchInput(m_view);
}

QtPageController::~QtPageController()
{
    // Pending evaluations and async calls end with OwnerGoneError (they watch
    // this object); the page goes with this object's children, after its view.
    m_page->decider = {};
    // Deleted here, while the members that eventFilter uses still exist, since hiding and
    // destroying the view sends events through it. If the view's parent already deleted it, the
    // pointer is null and this does nothing.
    delete m_view.data();
}

QWebEnginePage *QtPageController::page() const { return m_page; }

void QtPageController::wireEvents()
{
    // Each way a load can end sends loadFinished last, after the signal that tells the reason, so
    // a listener of loadFinished(false) already has the details.
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            emit loadStarted(info.url());
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            emit loadFinished(info.url(), true);
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            // A stopped load is reported like a failed one with the aborted code, and its last
            // field is true, so listeners can tell it from a real failure.
            emit loadFailed(PageLoadError{info.url(), kAbortedCode, QStringLiteral("internal"), info.errorString(), true});
            emit loadFinished(info.url(), false);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // Here the server did answer: a 404 goes out as httpError with 404, without
            // loadFailed. In the other domains the code is the engine's own, and only -3 marks the
            // load as aborted.
            if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
                emit httpError(info.url(), info.errorCode());
            } else {
                emit loadFailed(PageLoadError{info.url(), info.errorCode(), domainName(info.errorDomain()),
                                              info.errorString(), info.errorCode() == kAbortedCode});
            }
            emit loadFinished(info.url(), false);
            break;
        }
    });
    connect(m_page, &QWebEnginePage::loadProgress, this, &PageController::loadProgress);
    connect(m_page, &QWebEnginePage::urlChanged, this, &PageController::urlChanged);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        // Never adopted, so no window is created.
        emit newWindowRequested(request.requestedUrl(), request.isUserInitiated());
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                emit renderProcessGone(status != QWebEnginePage::NormalTerminationStatus, exitCode);
            });
}

QWidget *QtPageController::view() { return m_view; }
void QtPageController::load(const QUrl &url) { m_page->load(url); }
void QtPageController::setHtml(const QString &html, const QUrl &baseUrl) { m_page->setHtml(html, baseUrl); }
void QtPageController::reload() { m_page->triggerAction(QWebEnginePage::Reload); }
void QtPageController::back() { m_page->triggerAction(QWebEnginePage::Back); }
bool QtPageController::canGoBack() const { return m_page->history()->canGoBack(); }
void QtPageController::stop() { m_page->triggerAction(QWebEnginePage::Stop); }
QUrl QtPageController::url() const { return m_page->url(); }

QCoro::Task<QVariant> QtPageController::evaluate(QString script, int limitMs)
{
    struct Result {
        std::shared_ptr<zq::Latch> latch = std::make_shared<zq::Latch>();
        QVariant value;
    };
    // Shared with the callback, which may still come after the limit has passed and this coroutine
    // has ended; it then writes into a result nobody reads. The limit ends the wait, not the
    // script. A promise is not waited for here; callAsyncFunction does that.
    auto result = std::make_shared<Result>();
    m_page->runJavaScript(script, QWebEngineScript::MainWorld, [result](const QVariant &value) {
        result->value = value;
        result->latch->fire();
    });
    co_await waitForAnswer(result->latch, limitMs, this);
    co_return result->value;
}

QString QtPageController::asyncCallScript(const QString &callId, const QString &body, const QVariantMap &arguments)
{
    // Names are put into the script as bare code, not as quoted text, so anything but a plain
    // identifier is refused before the script is built.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    QStringList names;
    QJsonArray values;
    // One loop fills both lists, so each name keeps its value's position. With a = 1 and b = "x"
    // the function's parameters become a,b and it is applied to [1,"x"].
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        if (!identifier.match(it.key()).hasMatch())
            throw ScriptError(QStringLiteral("not an argument name: ") + it.key());
        names << it.key();
        values << QJsonValue::fromVariant(it.value());
    }
    // All four texts go in with one arg call, so a %1 inside the body or a value stays as written;
    // chained calls would replace it. The body has lines of its own, so a closing line comment in
    // it cannot swallow the brace. A thrown Error reports its message, while a thrown 5 reports
    // "5".
    return QStringLiteral("(function(){var id=%1;"
                          "Promise.resolve().then(function(){return (async function(%2){\n%3\n}).apply(window,%4);})"
                          ".then(function(v){window.__zqBridgeReport(id,true,v);},"
                          "function(e){window.__zqBridgeReport(id,false,String(e&&e.message||e));});})();")
        .arg(jsonLiteral(callId), names.join(QLatin1Char(',')), body, jsonLiteral(values));
}

QCoro::Task<QJsonValue> QtPageController::callAsyncFunction(QString body, QVariantMap arguments, int limitMs)
{
    const QString callId = QStringLiteral("a") + QUuid::createUuid().toString(QUuid::Id128);
    // Built before the call is entered in the table, so a refused argument name throws without
    // leaving an entry behind.
    const QString script = asyncCallScript(callId, body, arguments);
    auto call = std::make_shared<AsyncCall>();
    // Entered before the script runs, so that its report finds the call. The fresh id keeps a late
    // report from settling a different call.
    m_asyncCalls.insert(callId, call);
    QPointer<QtPageController> self(this);
    m_page->runJavaScript(script, QWebEngineScript::MainWorld);
    try {
        co_await waitForAnswer(call->latch, limitMs, this);
    } catch (...) {
        // After OwnerGoneError the table is gone with this object, so only a call that timed out
        // is removed. A settled call needs no removal: settleAsync has already taken it out.
        if (self)
            m_asyncCalls.remove(callId);
        throw;
    }
    if (!call->ok)
        throw ScriptError(call->value.toString());
    co_return call->value;
}

void QtPageController::settleAsync(const QString &callId, bool ok, const QJsonValue &value)
{
    // Taking the entry makes the first report the only one that counts. A repeated report, or one
    // that comes after the time limit, finds nothing and is dropped.
    const std::shared_ptr<AsyncCall> call = m_asyncCalls.take(callId);
    if (!call)
        return;
    // Both fields are set before the latch fires, because the waiter reads them as soon as it
    // resumes.
    call->ok = ok;
    call->value = value;
    call->latch->fire();
}

void QtPageController::addUserScript(const UserScript &script)
{
    // The engine's collection can hold several scripts of one name, so without this the earlier
    // one would run as well.
    removeUserScript(script.name);
    m_page->scripts().insert(toEngineScript(script));
}

void QtPageController::removeUserScript(const QString &name)
{
    // The search returns a list of its own, so removing from the collection does not disturb the
    // loop.
    for (const QWebEngineScript &s : m_page->scripts().find(name))
        m_page->scripts().remove(s);
}

void QtPageController::addHandler(const QString &name, Handler handler) { m_handlers.insert(name, std::move(handler)); }
void QtPageController::removeHandler(const QString &name) { m_handlers.remove(name); }

QCoro::Task<void> QtPageController::dispatch(QString callId, QString name, QJsonArray args)
{
    QPointer<QtPageController> self(this);
    // A copy, held until this coroutine ends: a handler that is removed or replaced while it runs,
    // perhaps by itself, stays alive until it has finished.
    const Handler handler = m_handlers.value(name);
    // An unknown name is answered as a failure, so a page that waits on the call hears back.
    if (!handler) {
        answerPage(callId, false, QStringLiteral("no handler named ") + name);
        co_return;
    }
    bool ok = true;
    QJsonValue value;
    // Nobody awaits this task, so an exception leaving it would be lost. It becomes a failed
    // answer that carries the exception's text.
    try {
        value = co_await handler(std::move(args));
    } catch (const std::exception &e) {
        ok = false;
        value = QString::fromUtf8(e.what());
    } catch (...) {
        ok = false;
        value = QStringLiteral("handler failed");
    }
    // The handler may have taken long enough for the controller to be deleted meanwhile; then
    // there is no page left to answer.
    if (self)
        self->answerPage(callId, ok, value);
}

void QtPageController::answerPage(const QString &callId, bool ok, const QJsonValue &value)
{
    // A notice: the page waits for no answer.
    if (callId.isEmpty())
        return;
    // The document may have changed since the call, so the function is looked for first and the
    // script does nothing without it. For id "7" and the value "x" this runs
    // __zqBridgeSettle("7",true,"x").
    m_page->runJavaScript(QStringLiteral("window.__zqBridgeSettle && window.__zqBridgeSettle(%1,%2,%3);")
                              .arg(jsonLiteral(callId), ok ? QStringLiteral("true") : QStringLiteral("false"),
                                   jsonLiteral(value)),
                          QWebEngineScript::MainWorld);
}

void QtPageController::setNavigationDecider(NavigationDecider decider) { m_page->decider = std::move(decider); }

// The engine shows the page in a widget of its own inside the view, made when
// the page first renders and again after a lost render process.
void QtPageController::watchInput(QObject *widget)
{
    // Watching a widget twice does no harm, as Qt keeps a filter object once per watched object.
    // Widgets already inside are reached by the recursion, later ones through ChildAdded in
    // eventFilter.
    widget->installEventFilter(this);
    for (QObject *child : widget->children())
        if (child->isWidgetType())
            watchInput(child);
}

void QtPageController::watchSurface(QObject *child)
{
    auto *surface = qobject_cast<QQuickWidget *>(child);
    if (!surface)
        return;
    // The drawing widget can be replaced during the view's life, so the callback holds a pointer
    // that turns null with it.
    const QPointer<QQuickWidget> drawing = surface;
    connect(surface->quickWindow(), &QQuickWindow::afterRendering, this, [this, drawing] {
        // The surface is shown only while the view is.
        if (m_drawnSinceShown || !drawing || !drawing->isVisible())
            return;
        // Set before the signal, so a listener that causes another frame does not get viewDrawn
        // twice. Later frames stop at the check above until the view is shown or hidden again.
        m_drawnSinceShown = true;
        emit viewDrawn();
    });
}

bool QtPageController::eventFilter(QObject *watched, QEvent *event)
{
    // The filter also sits on the widgets inside, whose own show and hide events must not reset
    // the drawn mark.
    if (watched == m_viewObject) {
        switch (event->type()) {
        // Sent once a child is whole (it is not yet when it is added).
        case QEvent::ChildPolished:
            watchSurface(static_cast<QChildEvent *>(event)->child());
            break;
        case QEvent::Show:
        case QEvent::Hide:
            m_drawnSinceShown = false;
            break;
        default:
            break;
        }
    }
    switch (event->type()) {
    // Handled for each watched widget, not just the view, so widgets added at deeper levels are
    // watched too.
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child && child->isWidgetType())
            watchInput(child);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        // A new press restarts the time span and makes one activation available again, even if the
        // earlier one was taken.
        m_sinceInput.start();
        m_activationTaken = false;
        break;
    case QEvent::KeyPress: {
        // As the engine counts them: not a repeat, a lone modifier or Escape.
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
        case Qt::Key_Escape:
            break;
        default:
            // A key held down counts once, at its first press; its repeats do not stretch the
            // span.
            if (!key->isAutoRepeat()) {
                m_sinceInput.start();
                m_activationTaken = false;
            }
        }
        break;
    }
    default:
        break;
    }
    // Input is only noted here. Whether the event goes on to its widget is left to the base class.
    return PageController::eventFilter(watched, event);
}

bool QtPageController::hasRecentUserInput() const
{
    // The timer is invalid until the first press, so a navigation before any input does not count
    // as the user's.
    return m_sinceInput.isValid() && m_sinceInput.elapsed() <= kActivationSpanMs;
}

bool QtPageController::takeUserActivation()
{
    // One press yields one activation: the first call within kActivationSpanMs gets true, a second
    // gets false until the next press. Taking it leaves hasRecentUserInput as it was, so
    // navigation decisions still see the press.
    if (!hasRecentUserInput() || m_activationTaken)
        return false;
    m_activationTaken = true;
    return true;
}

void QtPageController::applySettings(const PageSettings &settings)
{
    // These attributes belong to this page and override its profile's. The user agent below
    // reaches the whole profile, so it is set only when it differs, and an empty one leaves the
    // profile's in place.
    QWebEngineSettings *s = m_page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, settings.scriptsCanOpenWindows);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, settings.mediaNeedsUserGesture);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    // The user agent belongs to the profile in Qt WebEngine; every view of this
    // application asks for the same one.
    if (!settings.userAgent.isEmpty() && m_page->profile()->httpUserAgent() != settings.userAgent)
        m_page->profile()->setHttpUserAgent(settings.userAgent);
    m_page->setZoomFactor(settings.zoomFactor);
    // Qt WebEngine 6.4 has no forced dark rendering; darkRendering is kept for
    // engines that do.
}

#include "qt_page_controller.moc"
