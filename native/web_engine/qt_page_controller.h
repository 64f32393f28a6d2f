#pragma once

#include "platform/page_controller.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class ZqWebPage;
class ZqBridgeBackend;

// A page of the shared Qt WebEngine profile with its view. Page-to-application
// calls come through a QWebChannel object; every answer goes back to the page
// by call id with runJavaScript (a QFuture over the channel never resolves in
// Qt 6.4, and runJavaScript does not await promises).
class QtPageController : public PageController {
    Q_OBJECT
public:
    static constexpr const char *kBridgeScriptName = "zq-page-bridge";
    // How long a press of the user counts for what the page does next: the
    // engine's own user activation lasts as long.
    static constexpr int kActivationSpanMs = 5000;

    QtPageController(QWebEngineProfile *profile, QWidget *parent = nullptr);
    ~QtPageController() override;

    // The engine's page, for native code and the test harness (certificates).
    QWebEnginePage *page() const;

    QWidget *view() override;
    void load(const QUrl &url) override;
    void setHtml(const QString &html, const QUrl &baseUrl) override;
    void reload() override;
    void back() override;
    bool canGoBack() const override;
    void stop() override;
    QUrl url() const override;
    QCoro::Task<QVariant> evaluate(QString script, int limitMs) override;
    QCoro::Task<QJsonValue> callAsyncFunction(QString body, QVariantMap arguments, int limitMs) override;
    void addUserScript(const UserScript &script) override;
    void removeUserScript(const QString &name) override;
    void addHandler(const QString &name, Handler handler) override;
    void removeHandler(const QString &name) override;
    void setNavigationDecider(NavigationDecider decider) override;
    void applySettings(const PageSettings &settings) override;
    bool takeUserActivation() override;

    // The user pressed a key or mouse button in the view within the span.
    bool hasRecentUserInput() const;

    // The script that builds an async call: body wrapped in an async function
    // of the named arguments, its outcome reported under callId.
    static QString asyncCallScript(const QString &callId, const QString &body, const QVariantMap &arguments);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ZqBridgeBackend;
    struct AsyncCall;

    void wireEvents();
    void watchInput(QObject *widget);
    // Qt WebEngine 6.4 draws a view through a Qt Quick widget of its own,
    // made when the view first shows: its pictures tell viewDrawn.
    void watchSurface(QObject *child);
    QCoro::Task<void> dispatch(QString callId, QString name, QJsonArray args);
    void answerPage(const QString &callId, bool ok, const QJsonValue &value);
    void settleAsync(const QString &callId, bool ok, const QJsonValue &value);

    QPointer<QWebEngineView> m_view;
    // The view, for telling its events apart (never read through: events
    // still come while it is torn down).
    const QObject *m_viewObject = nullptr;
    ZqWebPage *m_page = nullptr;
    QWebChannel *m_channel = nullptr;
    ZqBridgeBackend *m_backend = nullptr;
    QHash<QString, Handler> m_handlers;
    QHash<QString, std::shared_ptr<AsyncCall>> m_asyncCalls;
    QElapsedTimer m_sinceInput; // invalid until the first press
    bool m_activationTaken = false;
    bool m_drawnSinceShown = false;
};
