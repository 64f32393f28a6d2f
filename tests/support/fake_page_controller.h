#pragma once

#include "platform/page_controller.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QPointer>
#include <QWidget>

// A page controller that records what the application asks of it. Tests drive
// page events by emitting its signals and answer evaluations through
// `evaluator`.
class FakePageController : public PageController {
    Q_OBJECT
public:
    explicit FakePageController(QWidget *parent = nullptr);
    ~FakePageController() override;

    // Answers evaluate(); default: an invalid QVariant. May throw.
    std::function<QVariant(const QString &script)> evaluator;
    // Answers callAsyncFunction(); default: null. May throw.
    std::function<QJsonValue(const QString &body, const QVariantMap &args)> asyncEvaluator;
    // Evaluations never answer (the caller's limit ends them).
    bool unresponsive = false;
    int evaluationDelayMs = 0;

    QList<QUrl> loads;
    QStringList evaluated;
    QList<UserScript> userScripts;
    QStringList handlerNames; // registration order
    QStringList removedHandlers; // removal order
    // load() reports the load finished on the next turn of the event loop.
    bool finishLoads = false;
    // The view reports its first picture on the turn after each show.
    bool drawsViews = true;
    QHash<QString, Handler> handlers;
    QList<PageSettings> settingsApplied;
    int reloads = 0;
    int backs = 0;
    int stops = 0;
    bool history = false;
    QUrl currentUrl;
    NavigationDecider decider;

    // What the page would get from window.zqBridge.callHandler(name, ...args).
    QCoro::Task<QJsonValue> callHandlerFromPage(QString name, QJsonArray args);
    // The decider's verdict for a navigation (true when there is none).
    bool navigate(const QUrl &url, bool mainFrame = true, bool userInitiated = false);
    // One press of the user in the page's view: takeUserActivation() answers
    // true once.
    bool userActivation = false;

    QWidget *view() override { return m_view; }
    void load(const QUrl &url) override;
    void setHtml(const QString &html, const QUrl &baseUrl) override;
    void reload() override { ++reloads; }
    void back() override { ++backs; }
    bool canGoBack() const override { return history; }
    void stop() override { ++stops; }
    QUrl url() const override { return currentUrl; }
    QCoro::Task<QVariant> evaluate(QString script, int limitMs) override;
    QCoro::Task<QJsonValue> callAsyncFunction(QString body, QVariantMap arguments, int limitMs) override;
    void addUserScript(const UserScript &script) override;
    void removeUserScript(const QString &name) override;
    void addHandler(const QString &name, Handler handler) override;
    void removeHandler(const QString &name) override;
    void setNavigationDecider(NavigationDecider d) override { decider = std::move(d); }
    void applySettings(const PageSettings &settings) override { settingsApplied << settings; }
    bool takeUserActivation() override { return std::exchange(userActivation, false); }

private:
    QCoro::Task<void> stall(int limitMs);
    QPointer<QWidget> m_view;
};
