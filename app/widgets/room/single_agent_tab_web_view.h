#pragma once

#include "base/recent_events.h"
#include "models/room_failure.h"
#include "models/user_model.h"
#include "platform/page_controller.h"
#include "services/agent_service.h"
#include "services/agent_session_tab.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppErrorState;
class AppLoader;
class DesktopWebViewGate;
class PageBridge;
class PageController;
class QTimer;
class ZQButton;
struct PageLoadError;

// One assistant tab in the room: fetches the tab's notebook address, hosts the
// tab's web view, covers it with the loader until the page's composer is
// usable and replaces it with a failure panel when it is not. The page, its
// controller and the tab's fields outlive this view (the tab's keep-alive owns
// the page); the view's timers and bridge live only as long as the view.
class SingleAgentTabWebView : public QWidget {
    Q_OBJECT
public:
    using TabPtr = std::shared_ptr<AgentSessionTab>;

    static constexpr const char *kUserAgent =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
        "Version/18.3 Safari/605.1.15";
    static constexpr int kReadyAfterMs = 600;
    static constexpr int kMaxAccessRetries = 5;
    static constexpr int kLoadTimeoutSeconds = 120;
    static constexpr int kExtendedLoadTimeoutSeconds = 240;
    static constexpr int kRecentProgressSeconds = 60;
    static constexpr int kScriptsAfterProgress = 34;
    // The loss of the page's web process that ends the reloads when it is
    // this many within the loss window: a page whose process dies at every
    // load would otherwise reload for ever.
    static constexpr int kProcessLossLimit = 3;
    static constexpr const char *kProcessLostCode = "webkit-process-terminated";

    struct Timings {
        int readinessPollMs = 500;
        int inputRecoveryMs = 20000;
        int evaluationLimitMs = 8000;
        int accessRetryDelayMs = 4000;
        int signInSwitchMs = 2200;
        int sessionRestoreLimitMs = 8000;
        int reportPageLimitMs = 2000;
        int coverFadeMs = 320;
        int slowHintWaitingMs = 20000;
        int slowHintActionsMs = 50000;
        int processLossWindowMs = 60000;
    };

    // What the view asks of the world outside the page; tests replace them.
    struct Services {
        std::function<QCoro::Task<QString>(QString agentId, std::optional<UserModel> user, bool forceRefresh,
                                           AgentService::UrlUpdated onUpdated)>
            fetchAgentUrl;
        // Whether the stored Google web session is the user's and live.
        std::function<QCoro::Task<bool>(QString email)> restoreWebSession;
        // true / false / undecided: a Google session cookie in the store.
        std::function<QCoro::Task<std::optional<bool>>(PageController *controller)> hasLiveSession;
        // Opens the Google sign-in screen for the room; its pop result.
        std::function<QCoro::Task<QVariant>(QWidget *context)> openGoogleSignIn;
        std::function<QCoro::Task<void>(QWidget *context, QString code, std::optional<QString> page, QString stage,
                                        std::optional<RoomFailure> failure, QList<QPair<QString, bool>> flags)>
            submitReport;
    };

    // The trouble help shown around the loader and in the load-failure panel.
    // Without a slow-load hint nothing is shown under the loader; without
    // steps the panel shows the four trouble steps of the text table.
    struct TroubleHelp {
        std::function<QWidget *(QWidget *parent, int waitingAfterMs, int actionsAfterMs, std::function<void()> onRestart,
                                std::function<void()> onMore)>
            slowLoadHint;
        std::function<void(QWidget *context, std::function<void()> onRestart)> openSheet;
        std::function<QStringList()> steps;
    };

    // What the view shows, from the tab's fields (first match wins).
    enum class Display { fetching, page, sameAccount, loadFailure, permission };
    static Display displayOf(const AgentSessionTab &tab);

    // The load time-out: e whole seconds since the load started, s since the
    // last sign of progress (none when there was none).
    static bool shouldTimeoutRoomLoad(int elapsedSeconds, std::optional<int> sinceProgressSeconds);
    // "agent_tab_" + agent id + "_" + tab id.
    static QString viewKey(const AgentSessionTab &tab);
    // "load-" + a name for the engine's error code ("load-name-not-resolved"),
    // its number where the code has no known name, "load-unknown" without one.
    static QString loadErrorCode(int engineCode);

    SingleAgentTabWebView(TabPtr tab, bool isActive, QWidget *parent = nullptr);
    ~SingleAgentTabWebView() override;

    TabPtr tab() const { return m_tab; }
    bool isActive() const { return m_active; }
    // The room tells the view when its tab becomes (in)active.
    void setActive(bool active);
    // The room gives the view another tab object.
    void setTab(TabPtr tab);
    // The bridge of the tab's page; null until the web view exists. The room
    // sets its stop confirmation and calls its page functions.
    PageBridge *bridge() const { return m_bridge; }
    Display display() const { return displayOf(*m_tab); }
    // Shows what the tab's fields say after the room changed them (menuOpen).
    void refresh() { rebuild(); }

    // Actions of the panels and the room.
    QCoro::Task<void> fetchUrl(bool forceRefresh = false);
    void retry();
    QCoro::Task<void> handOffToGoogleSignIn();
    QCoro::Task<void> sendRoomReport();
    void restartRoom();
    // The surface check: reloads a ready page whose script engine stopped answering.
    QCoro::Task<void> verifySurfaceHealth();

    // State seen by tests and the room.
    bool readinessPolling() const;
    bool inputRecoveryScheduled() const;
    bool signInScheduled() const;
    int accessRetries() const { return m_accessRetries; }
    int readyHits() const { return m_readyHits; }
    std::optional<qint64> loadStartedAt() const { return m_loadStartedAt; }
    std::optional<qint64> lastProgressAt() const { return m_lastProgressAt; }
    AppErrorState *errorPanel() const { return m_panel; }
    AppLoader *loader() const { return m_loader; }
    QWidget *cover() const { return m_cover; }
    QWidget *webHost() const { return m_webHost; }
    QWidget *limitNotice() const { return m_limitNotice; }
    ZQButton *reportButton() const { return m_reportButton; }
    QWidget *menuLayer() const { return m_menuLayer; }

    static void setTimingsForTests(const Timings &timings);
    static void setServicesForTests(const Services &services);
    // The trouble help in use (the application wires it once at start).
    static void setTroubleHelp(TroubleHelp help);
    static void resetForTests();

signals:
    // The page became usable.
    void ready();
    // The tab now shows a failure panel; tab()->failure tells why.
    void failed();
    // The room closes its open options menu.
    void menuDismissRequested();
    // What the view shows changed.
    void displayChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 nowMs() const;
    void resetLoadingClock();
    void rebuild();
    QWidget *buildBody(QWidget *parent);
    void layoutBody();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void ensureWebView();
    void adoptController(PageController *controller);
    void updateCover();
    void updatePanel();
    void updateLimitNotice();
    QString userEmail() const;
    QString sessionEmail() const;
    std::optional<QString> currentUserId() const;
    void setFailure(const QString &stage, const QString &code, std::optional<QString> reason = std::nullopt,
                    std::optional<QString> pageScheme = std::nullopt);
    void evaluateQuietly(const QString &script);
    bool isDark() const;

    // Page events.
    void onLoadStarted(const QUrl &url);
    QCoro::Task<void> onLoadProgress(int percent);
    QCoro::Task<void> onLoadFinished(QUrl url);
    void onUrlChanged(const QUrl &url);
    void onLoadFailed(const PageLoadError &error);
    void onHttpError(const QUrl &url, int status);
    void onNewWindow(const QUrl &url, bool userInitiated);
    void onRenderProcessGone(bool crashed, int exitCode);
    void onConsoleMessage(int level, const QString &message);
    bool decideNavigation(const NavigationRequest &request);
    void markWebLoadProgress(std::optional<int> percent = std::nullopt);
    void scheduleGoogleSignIn();
    void enterGoogleSignIn();
    // The notebook shows again: the sign-in panel goes (loading again when
    // asked). False when it was not shown.
    bool leaveGoogleAuthPage(bool loading);
    QCoro::Task<void> syncGoogleRejection(QUrl url);
    void failedLoad(const PageLoadError &error);

    // Readiness.
    void startReadinessCheck();
    void stopReadinessTimers();
    QCoro::Task<void> checkReady();
    QCoro::Task<void> completeReady();
    QCoro::Task<void> recoverMissingInput();
    void recoverDeadPage();
    // The page's process keeps dying: the load-failure panel instead of another reload.
    void failDeadPage();
    void handleAccessDenied();
    QCoro::Task<void> accessDeniedRetry();
    QCoro::Task<void> syncInitialHistory();

    // Session manager, theme and application lifecycle.
    void onSessionManagerChanged();
    void onThemeChanged();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onBackgroundUrlRefresh(int fetch, QString address);

    // Bridge signals.
    void onAnswerCopied(const QString &text);
    void onChatLimit(bool limited, const QString &resetTime);
    void onDismissMenu();
    // The page's stop button: asked only while this tab is the active one.
    QCoro::Task<bool> confirmStop();

    TabPtr m_tab;
    bool m_active = false;
    DesktopWebViewGate *m_gate = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_webHost = nullptr;
    QWidget *m_cover = nullptr;
    AppLoader *m_loader = nullptr;
    QWidget *m_slowHint = nullptr;
    QWidget *m_fade = nullptr;
    QWidget *m_menuLayer = nullptr;
    ZQButton *m_reportButton = nullptr;
    QWidget *m_limitNotice = nullptr;
    AppErrorState *m_panel = nullptr;
    QString m_panelKey;
    PageBridge *m_bridge = nullptr;
    QPointer<PageController> m_adopted;
    bool m_coverShown = false;

    QTimer *m_readinessTimer = nullptr;
    QTimer *m_inputRecoveryTimer = nullptr;
    QTimer *m_signInTimer = nullptr;
    std::optional<qint64> m_loadStartedAt;
    std::optional<qint64> m_lastProgressAt;
    int m_lastProgress = -1;
    int m_readyHits = 0;
    int m_accessRetries = 0;
    // Losses of the page's web process since the last new attempt.
    zq::RecentEvents m_processLosses;
    // Every loss of the page's web process: a readiness check that waited
    // across one speaks of a page that is gone.
    int m_pageLosses = 0;
    bool m_checkInFlight = false;
    std::optional<bool> m_lastIsDark;
    int m_fetchGeneration = 0;
    int m_accessGeneration = 0;
    // Background refresh result for the fetch it belongs to.
    int m_refreshedFetch = 0;
    std::optional<QString> m_refreshedUrl;
    QString m_fetchEmail;
    // Addresses the navigation policy cancelled; their load errors are ours.
    QSet<QString> m_cancelledByPolicy;
};
