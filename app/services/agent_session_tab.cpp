/*
 * Holds the life of one assistant tab and the orderly end of its page. Disposal detaches the page
 * from the tab, loads a blank document, stops it, removes the handlers and leaves the destruction
 * to a later event loop turn. A failing step is caught so that the following ones still run. The
 * tab is held by shared pointer throughout, so it may leave the manager's list meanwhile.
 */
#include "services/agent_session_tab.h"

#include "base/async.h"
#include "base/completion.h"
#include "core/conversation_font_scale.h"
#include "platform/page_controller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

namespace {

int g_nextTabId = 1;
int g_nextKeepAliveId = 1;
int g_stepLimitMs = AgentSessionTab::kDisposeStepLimitMs;

// Loads about:blank and waits for the load to end, the page to go, or the limit.
QCoro::Task<void> blank(QPointer<PageController> page, int limitMs)
{
    // The completion is also the context object of the three connections, so they end with it, and
    // a late signal can't reach a destroyed object. They are made before load() so that a load
    // ending at once isn't missed.
    auto done = std::make_shared<zq::Completion>();
    const auto finish = [d = done.get()] { d->complete(); };
    QObject::connect(page, &PageController::loadFinished, done.get(), finish);
    QObject::connect(page, &PageController::loadFailed, done.get(), finish);
    QObject::connect(page, &QObject::destroyed, done.get(), finish);
    page->load(QUrl(QStringLiteral("about:blank")));
    co_await zq::withTimeout(zq::Completion::wait(done), limitMs);
}

QCoro::Task<void> dispose(std::shared_ptr<AgentSessionTab> tab)
{
    // Detaching first means that scripts sent from now on skip this tab, and that a second
    // disposal finds no page and stops after resetting the flags.
    const QPointer<PageController> page = tab->controller;
    tab->controller = nullptr;
    tab->sessionReady = false;
    tab->isLoading = false;
    tab->scriptsInjected = false;
    tab->chatLimited = false;
    tab->limitResetTime.reset();
    if (!page)
        co_return;

    try {
        co_await blank(page, g_stepLimitMs);
    } catch (...) {
        qDebug() << "[AgentSession] Blanking the page failed";
    }
    try {
        // The page may have been destroyed during the wait, so it is checked again before each
        // use.
        if (page)
            page->stop();
    } catch (...) {
        qDebug() << "[AgentSession] Stopping the page failed";
    }
    for (const QString &name : AgentSessionTab::pageHandlerNames()) {
        try {
            if (page)
                page->removeHandler(name);
        } catch (...) {
        }
    }
    // The page goes once the view that showed it has been drawn without it.
    QTimer::singleShot(0, QCoreApplication::instance(), [tab] {
        try {
            tab->keepAlive.release();
        } catch (...) {
            qDebug() << "[AgentSession] Releasing the page failed";
        }
    });
}

} // namespace

WebViewKeepAlive::WebViewKeepAlive() : m_id(g_nextKeepAliveId++) {}

// Defined here, where PageController is a complete type; the header only declares it, and the
// owning pointer needs the full type to delete it.
WebViewKeepAlive::~WebViewKeepAlive() = default;

void WebViewKeepAlive::hold(std::unique_ptr<PageController> page) { m_page = std::move(page); }

void WebViewKeepAlive::release()
{
    m_released = true;
    m_page.reset();
}

std::shared_ptr<AgentSessionTab> AgentSessionTab::create(AgentModel agent)
{
    // The constructor is private, so make_shared can't be used. The tab must be owned by a shared
    // pointer because disposal calls shared_from_this().
    return std::shared_ptr<AgentSessionTab>(new AgentSessionTab(std::move(agent)));
}

AgentSessionTab::AgentSessionTab(AgentModel a)
    : id(g_nextTabId++), agent(std::move(a)), diagnosticId(newDiagnosticId()),
      fontScale(ConversationFontScale::clamp(ConversationFontScale::value()))
{
}

QCoro::Task<void> AgentSessionTab::disposeWebResources() { return dispose(shared_from_this()); }

const QStringList &AgentSessionTab::pageHandlerNames()
{
    static const QStringList names = {QStringLiteral("zqCopiedAnswer"), QStringLiteral("zqAnswerState"),
                                      QStringLiteral("zqAnswerChunk"),  QStringLiteral("zqDismissMenu"),
                                      QStringLiteral("zqStopRequested"), QStringLiteral("zqChatLimitState")};
    return names;
}

void AgentSessionTab::setDisposeStepLimitMsForTests(int ms) { g_stepLimitMs = ms; }

void AgentSessionTab::resetForTests() { g_stepLimitMs = kDisposeStepLimitMs; }
