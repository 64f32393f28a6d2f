#pragma once

#include "models/velmora_chat_message.h"
#include "platform/page_controller.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The application's side of the page bridge of one assistant tab: the six
// handlers the notebook page calls, and typed callers for the page functions
// the injected scripts install. Only the top frame of a notebook page may
// call a handler; calls made while the view shows any other page are refused,
// and so are answers read back from a page that is not the notebook.
// The tab view owns it; when it is gone the handlers still registered on the
// controller answer nothing (false for a copy).
class PageBridge : public QObject {
    Q_OBJECT
public:
    static constexpr int kCopyLimit = 200000;
    static constexpr int kCopyRepeatMs = 3500;
    static constexpr int kEvaluationLimitMs = 8000;
    static constexpr int kClearChatLimitMs = 20000;
    static constexpr int kOutputLanguageLimitMs = 20000;

    // In registration order.
    static QStringList handlerNames();
    // In the order the session manager removes them when a tab is released.
    static QStringList releaseOrder();
    // Removes the six handlers from a controller, failures ignored.
    static void removeHandlers(PageController *controller);

    explicit PageBridge(PageController *controller, QObject *parent = nullptr);
    ~PageBridge() override;

    PageController *controller() const;
    // The view shows a notebook page (https on port 443 to a notebook host):
    // the only page whose calls and answers count.
    bool onNotebookPage() const;
    // The limit of each page evaluation (kEvaluationLimitMs; tests shorten it).
    void setEvaluationLimit(int ms);
    // Registers the handlers on the controller (again after a release).
    void attach();
    // Removes them.
    void release();

    // The stop confirmation of the page's "zqStopRequested": asked only while
    // the bridge exists; answers true to stop. Without one the answer is false.
    using StopConfirmation = std::function<QCoro::Task<bool>()>;
    void setStopConfirmation(StopConfirmation confirm);

    // ---- arguments of the handlers, as the application reads them

    struct ChatLimit {
        bool limited = false;
        std::optional<QString> resetTime; // none when absent or blank
    };
    static ChatLimit parseChatLimit(const QJsonValue &argument);

    struct AnswerState {
        QString state; // "generating", "completed" or anything the page sent
        QString text;
    };
    static AnswerState parseAnswerState(const QJsonValue &argument);
    static QString parseAnswerChunk(const QJsonValue &argument);

    // Mirrors an answer being written into a tab's messages: replaces the text
    // of a last answer, else appends "bot_<ms>" from the assistant.
    static void mirrorAnswer(QList<VelmoraChatMessage> &messages, const QString &text, const QDateTime &now);
    // The page's transcript list as messages "history_<i>", N - i minutes
    // before now; entries without text are skipped (their ids keep positions).
    static QList<VelmoraChatMessage> historyMessages(const QVariant &conversationList, const QDateTime &now);

    // ---- page functions (none throws; failures give the stated fallback)

    // Fire and forget; each evaluation ends after the evaluation limit.
    void pause();
    void resume();
    void activate();
    void unpause();
    void setLanguage(const QString &code);
    void setMenuOpen(bool isOpen);
    void setNativeLimitActive(bool active);
    void applyFontScale(double scale);
    void openLanguageSettings();

    // "" on failure or from a page that is not the notebook.
    QCoro::Task<QString> conversation();
    // false on failure, after kClearChatLimitMs or from another page.
    QCoro::Task<bool> clearChat();
    struct OutputLanguageResult {
        bool ok = false;
        QString reason; // "" when ok; "error" when the page could not be asked
    };
    // Not ok, "error", from a page that is not the notebook.
    QCoro::Task<OutputLanguageResult> setOutputLanguage(QStringList aliases);
    // false on failure or from another page.
    QCoro::Task<bool> accessDenied();
    // "denied", "ready", "loading" or "missing"; none on failure.
    QCoro::Task<std::optional<QString>> probe();
    // false on failure.
    QCoro::Task<bool> activateController();
    QCoro::Task<bool> inputReady();
    QCoro::Task<bool> applyFontScaleAwaited(double scale);
    // The page's transcript as messages; empty on failure or from another page.
    QCoro::Task<QList<VelmoraChatMessage>> conversationHistory();
    // Makes sure the page has the scripts; false when an evaluation failed or
    // took longer than the evaluation limit.
    QCoro::Task<bool> ensureInjectedScripts(bool isDark);
    // Applies the theme to the page, fading on a change; failures ignored.
    QCoro::Task<void> applyTheme(bool isDark);
    // The whole main page script again (missing composer recovery).
    QCoro::Task<bool> reinstallMainScript();
    // true when "1+1" gives 2, false for any other answer, none on an error.
    QCoro::Task<std::optional<bool>> surfaceHealthy();

signals:
    // The answer is on the clipboard; the tab offers to save it.
    void answerCopied(const QString &text);
    // Writing the clipboard failed; the tab shows "copyFailed".
    void copyFailed();
    // The provider's daily-limit banner: resetTime is empty for none.
    void chatLimitReported(bool limited, const QString &resetTime);
    void answerStarted();
    void answerFinished(const QString &text);
    void answerGrew(const QString &text);
    // The user touched the page while the room's options menu was open.
    void dismissMenuRequested();
    // A handler was called by a page outside the notebook.
    void callRefused(const QString &handler);

private:
    bool fromNotebook(const QString &handler) const;
    // Whether an answer to `what` may be used: the page is still the notebook.
    bool answerFromNotebook(const char *what) const;
    QCoro::Task<QJsonValue> onCopiedAnswer(QJsonArray args);
    QJsonValue onChatLimitState(const QJsonArray &args);
    QJsonValue onAnswerState(const QJsonArray &args);
    QJsonValue onAnswerChunk(const QJsonArray &args);
    QCoro::Task<QJsonValue> onStopRequested();
    QJsonValue onDismissMenu();
    void fire(const QString &script);
    QCoro::Task<std::optional<QVariant>> evaluate(QString script, int limitMs);

    QPointer<PageController> m_controller;
    int m_evaluationLimitMs = kEvaluationLimitMs;
    StopConfirmation m_stopConfirmation;
    QString m_lastCopiedText;
    std::optional<qint64> m_lastCopyAt;
};
