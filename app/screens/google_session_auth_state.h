#pragma once

#include "base/recent_events.h"
#include "models/google_connection_purpose.h"
#include "platform/page_controller.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <optional>

class QWidget;

// Durations of the Google sign-in screen; tests shorten them.
struct GoogleSessionAuthTimings {
    int watchdogMs = 3000;        // period of the cover and verification watchdog
    int emailReadMs = 3000;       // limit of one run of the e-mail script
    int rejectionReadMs = 3000;   // limit of reading a page's text for a refusal
    int accountRetryMs = 250;     // between e-mail readings while joining an assistant
    int entryRetryMs = 300;       // between e-mail readings while signing in to the app
    int connectedHoldMs = 600;    // the connected loader before the screen leaves
    int revealDelayMs = 350;      // a redirect hop gets this long to forward
    int processLossWindowMs = 60000; // lost web processes counted together
};

// What the sign-in state asks of the screen that shows it.
class GoogleSessionAuthHost {
public:
    enum class MismatchChoice { exit, switchAccount };

    virtual ~GoogleSessionAuthHost() = default;
    // Places a new web view in the main card.
    virtual void mountWebView(QWidget *view) = 0;
    virtual bool isDarkTheme() const = 0;
    // The dialogs; absent when dismissed without an answer.
    virtual QCoro::Task<std::optional<bool>> askCancelConnection() = 0;
    virtual QCoro::Task<std::optional<bool>> askSameAccount(QString appEmail) = 0;
    virtual QCoro::Task<std::optional<MismatchChoice>> askAccountMismatch(QString googleEmail, QString appEmail) = 0;
    virtual void warnSignInUnfinished() = 0;
    // Leaves with a result: back to the route that opened the screen, or to
    // "/dashboard" when there is none.
    virtual void closeWith(GoogleConnectionResult result) = 0;
    // Leaves by replacing the whole route stack.
    virtual void replaceStackWith(const QString &route) = 0;
};

// The state of the Google sign-in screen: the web view and its page events,
// the loading cover, and the two verifications that prove the Google session
// in the shared web-view store belongs to the right account. Every procedure
// takes the verification generation at its start and stops quietly after a
// wait once a retry, cancel, recovery or entry has started.
class GoogleSessionAuthState : public QObject {
    Q_OBJECT
public:
    static constexpr int kAccountAttempts = 32;
    static constexpr int kEntryAttempts = 8;
    static constexpr double kWatchdogRevealProgress = 0.85;
    static constexpr double kHistoryLoadedProgress = 0.9;
    static constexpr const char *kUserAgent =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.3 "
        "Safari/605.1.15";
    static constexpr const char *kCoverScriptName = "zq-stealth-auth-cloak";
    static constexpr const char *kStage = "login-webview";
    static constexpr const char *kRejectedCode = "google-rejected";
    // The loss of the page's web process that opens the recovery panel when
    // it is this many within the loss window, instead of another reload.
    static constexpr int kProcessLossLimit = 3;
    static constexpr const char *kProcessLostCode = "webkit-process-terminated";

    GoogleSessionAuthState(GoogleConnectionPurpose purpose, GoogleSessionAuthHost *host, QObject *parent = nullptr);
    ~GoogleSessionAuthState() override;

    // Remembers the application session of the start, makes the web view and
    // starts the watchdog.
    void start();
    // The screen is going: nothing runs any more and the web view goes.
    void dispose();

    GoogleConnectionPurpose purpose() const { return m_purpose; }
    bool shown() const { return m_shown; }
    std::optional<QString> startAppUid() const { return m_startAppUid; }
    PageController *controller() const { return m_controller; }
    bool connected() const { return m_connected; }
    bool connecting() const { return m_connecting; }
    bool cancelPromptOpen() const { return m_cancelPromptOpen; }
    bool closing() const { return m_closing; }
    bool recoveryVisible() const { return m_recoveryVisible; }
    int verificationGeneration() const { return m_generation; }
    double progress() const { return m_progress; }
    bool mismatchPromptOpen() const { return m_mismatchPromptOpen; }
    bool coverVisible() const { return m_coverVisible; }
    bool checkInFlight() const { return m_checkInFlight; }
    bool rejectionDetected() const { return m_rejectionDetected; }
    QString lastUrl() const { return m_lastUrl; }
    bool sameAccountPromptOpen() const { return m_sameAccountPromptOpen; }
    bool watchdogActive() const { return m_watchdog.isActive(); }

    // The application user's e-mail, trimmed (case kept); empty when none.
    static QString appEmail();
    // The Google sign-in address the web view starts at.
    static QUrl targetLoginUrl();
    // Google's account chooser, continuing to the notebook service.
    static QUrl accountChooserUrl();
    // Notebook pages and the account-management page, which the cover hides.
    static bool isCloakedHost(const QUrl &address);
    // The accounts host's ServiceLogin page, which forwards a signed-in user.
    static bool isServiceLoginRedirectHop(const QUrl &address);

    bool hasOriginalAppSession() const;
    bool isCurrentVerification(int generation) const;

    // The verifications and their steps.
    QCoro::Task<void> checkAccountVerification(QPointer<PageController> controller);
    QCoro::Task<void> checkApplicationEntry(QPointer<PageController> controller);
    QCoro::Task<void> handleInconclusiveVerification(QPointer<PageController> controller);
    QCoro::Task<std::optional<bool>> hasGoogleSession();
    QCoro::Task<void> onSessionAuthenticated(bool userConfirmed = false);
    void enterApplication();
    void showVerificationRecovery();
    // The e-mail the page shows, lower-cased, or absent.
    QCoro::Task<std::optional<QString>> detectGoogleEmail(QPointer<PageController> controller);

    // The screen's controls.
    void backAction();
    QCoro::Task<void> confirmCancelConnection();
    void retryVerification();
    QCoro::Task<void> handleManualContinue();
    QCoro::Task<std::optional<bool>> confirmSameAccount();
    QCoro::Task<void> showAccountMismatchDialog(QString googleEmail, QString appEmail);

    // Page events and the watchdog.
    void handleUrlNavigation(QPointer<PageController> controller, QUrl address, bool loaded);
    QCoro::Task<void> detectGoogleRejection(QPointer<PageController> controller, QUrl address);
    QCoro::Task<void> watchdogTick();

    // The page scripts: the cover (with the build's hosts) and the e-mail reader.
    static QString coverScript();
    static QString emailScript();

    static GoogleSessionAuthTimings timings();
    static void setTimingsForTests(const GoogleSessionAuthTimings &timings);

signals:
    void changed();

private:
    // Makes the web view once the web-view runtime is ready for it.
    QCoro::Task<void> createWhenReady();
    void createController();
    void dropController();
    void setCoverVisible(bool visible);
    void setProgress(double progress);
    void loadTarget(PageController *controller);
    void leave();
    // Step guard of the e-mail attempts.
    bool attemptAllowed(int generation, bool stopWhenConnected) const;
    void onLoadFinished(QPointer<PageController> controller, const QUrl &address);
    void onHistoryUpdated(QPointer<PageController> controller, const QUrl &address);
    void onLoadError(const PageLoadError &error);
    void onRenderProcessGone(QPointer<PageController> controller, bool crashed);
    QCoro::Task<void> scheduleRevealIfStillSignIn(QPointer<PageController> controller, int generation);
    void onLoadStarted(QPointer<PageController> controller, const QUrl &address);

    GoogleConnectionPurpose m_purpose;
    GoogleSessionAuthHost *m_host;
    bool m_shown = true;
    std::optional<QString> m_startAppUid;
    QPointer<PageController> m_controller;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_cancelPromptOpen = false;
    bool m_closing = false;
    bool m_recoveryVisible = false;
    int m_generation = 0;
    double m_progress = 0;
    bool m_mismatchPromptOpen = false;
    bool m_coverVisible = true;
    bool m_checkInFlight = false;
    bool m_rejectionDetected = false;
    QString m_lastUrl;
    bool m_sameAccountPromptOpen = false;
    QTimer m_watchdog;
    int m_loadSerial = 0; // page loads started in the current web view
    zq::RecentEvents m_processLosses; // since the last retry
};
