#pragma once

#include "models/agent_model.h"
#include "models/room_failure.h"
#include "models/velmora_chat_message.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class PageController;

// Keeps a tab's page and its state alive while the tab's view is hidden or
// rebuilt: it owns the page. Releasing it destroys the page.
class WebViewKeepAlive {
public:
    WebViewKeepAlive();
    ~WebViewKeepAlive();
    WebViewKeepAlive(const WebViewKeepAlive &) = delete;
    WebViewKeepAlive &operator=(const WebViewKeepAlive &) = delete;

    int id() const { return m_id; }
    // Takes the page over (an earlier one is destroyed).
    void hold(std::unique_ptr<PageController> page);
    PageController *page() const { return m_page.get(); }
    // Destroys the page; later calls do nothing.
    void release();
    bool isReleased() const { return m_released; }

private:
    int m_id;
    std::unique_ptr<PageController> m_page;
    bool m_released = false;
};

// One open assistant tab. The session manager creates and closes it; the tab
// view and the page callbacks read and write its fields directly.
class AgentSessionTab : public std::enable_shared_from_this<AgentSessionTab> {
public:
    static std::shared_ptr<AgentSessionTab> create(AgentModel agent);

    int id;            // unique within the run
    AgentModel agent;
    std::optional<QString> notebookUrl;
    // The tab's page once its web view exists; the keep-alive owns it.
    QPointer<PageController> controller;
    WebViewKeepAlive keepAlive;
    bool isFetchingUrl = true;
    bool isLoading = true;
    bool sessionReady = false;
    std::optional<QString> errorMessage;
    bool timeout = false;
    bool permissionError = false;
    bool googleAuthPage = false;
    bool googleRejected = false;
    QString diagnosticId; // renewed by every address fetch
    std::optional<RoomFailure> failure;
    double fontScale;
    bool scriptsInjected = false;
    bool menuOpen = false;
    bool chatLimited = false;
    std::optional<QString> limitResetTime;
    QList<VelmoraChatMessage> messages;
    bool isGenerating = false;

    // Blanks and stops the page, removes its handlers and destroys it on the
    // next turn of the event loop. A tab without a page only resets its
    // flags. Never fails.
    QCoro::Task<void> disposeWebResources();

    static constexpr int kDisposeStepLimitMs = 800;
    // The page handlers the bridge installs, in the order they are removed.
    static const QStringList &pageHandlerNames();
    static void setDisposeStepLimitMsForTests(int ms);
    static void resetForTests();

private:
    explicit AgentSessionTab(AgentModel agent);
};
