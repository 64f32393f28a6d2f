/*
 * Keeps the open assistant tabs in opening order, with the index of the active one and a flag for
 * the room, and tells listeners through changed(). Opening or selecting a tab first pauses the
 * page being left, then moves the index. Scripts go out without waiting for an answer. Closing
 * starts the tab's own asynchronous disposal, while application exit destroys the pages at once,
 * since it can't count on another turn of the event loop.
 */
#include "services/agent_session_manager.h"

#include "core/app_config.h"
#include "platform/page_controller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// Evaluates a script in a page without waiting for it; errors are dropped.
QCoro::Task<void> evaluateQuietly(QPointer<PageController> page, QString script)
{
    if (!page)
        co_return;
    // sendScript drops the returned task, so nobody could handle an error that left this
    // coroutine.
    try {
        co_await page->evaluate(std::move(script), AgentSessionManager::kScriptLimitMs);
    } catch (...) {
    }
}

// Turns null by itself when the application object deletes the manager, so a later instance()
// builds a new one instead of using a dead pointer.
QPointer<AgentSessionManager> g_instance;

} // namespace

AgentSessionManager &AgentSessionManager::instance()
{
    if (!g_instance) {
        // Owned by the application object, so the pages go while Qt is alive.
        g_instance = new AgentSessionManager;
        g_instance->setParent(QCoreApplication::instance());
    }
    return *g_instance;
}

AgentSessionManager::AgentSessionManager()
{
    connect(&AppConfig::localeNotifier(), &ChangeNotifier::changed, this, &AgentSessionManager::pushLocale);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AgentSessionManager::releaseAllNow);
}

AgentSessionManager::TabPtr AgentSessionManager::activeTab() const
{
    if (m_tabs.isEmpty() || m_activeIndex < 0 || m_activeIndex >= m_tabs.size())
        return nullptr;
    return m_tabs.at(m_activeIndex);
}

void AgentSessionManager::sendScript(const TabPtr &tab, const QString &script) const
{
    // The controller is null before the page exists and again once disposal has begun; the script
    // is then skipped, not queued.
    if (tab && tab->controller)
        evaluateQuietly(tab->controller, script);
}

bool AgentSessionManager::openAgent(const AgentModel &agent, bool replaceOldest)
{
    int found = -1;
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i)->agent.agentId == agent.agentId) {
            found = i;
            break;
        }
    }

    if (found >= 0) {
        if (found != m_activeIndex) {
            sendScript(activeTab(), QString::fromLatin1(kPauseScript));
            m_activeIndex = found;
        }
        // Sent even when the tab was already the active one.
        sendScript(m_tabs.at(found), QString::fromLatin1(kResumeScript));
    } else {
        if (m_tabs.size() >= kMaxTabs) {
            if (!replaceOldest)
                return false;
            // New tabs are appended, so index 0 is the oldest, and index 1 is taken when the
            // oldest is active. With five tabs and index 3 active, closing 0 moves the active
            // index to 2, still the same tab, which is paused next; the new tab lands at 4.
            // Listeners get changed() twice here, once from closeTab.
            closeTab(m_activeIndex == 0 ? 1 : 0);
        }
        sendScript(activeTab(), QString::fromLatin1(kPauseScript));
        m_tabs.append(AgentSessionTab::create(agent));
        m_activeIndex = int(m_tabs.size()) - 1;
    }
    m_roomOpen = true;
    emit changed();
    return true;
}

void AgentSessionManager::selectTab(int index)
{
    if (index < 0 || index >= m_tabs.size() || index == m_activeIndex)
        return;
    sendScript(activeTab(), QString::fromLatin1(kPauseScript));
    m_activeIndex = index;
    sendScript(m_tabs.at(index), QString::fromLatin1(kResumeScript));
    emit changed();
}

void AgentSessionManager::closeTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // This copy keeps the tab alive after it leaves the list below.
    const TabPtr tab = m_tabs.at(index);
    tab->disposeWebResources();
    m_tabs.removeAt(index);
    if (m_tabs.isEmpty()) {
        m_roomOpen = false;
        m_activeIndex = 0;
    } else {
        // Keeps the index on the same tab when an earlier one goes: active 2, closing 0, gives 1.
        // If the active tab was the last, index 3 of four, the new last one at 2 becomes active.
        if (index < m_activeIndex)
            --m_activeIndex;
        if (m_activeIndex >= m_tabs.size())
            m_activeIndex = int(m_tabs.size()) - 1;
    }
    emit changed();
}

void AgentSessionManager::closeRoom()
{
    // Only the flag changes: tabs, active index and pages stay for the next opening.
    m_roomOpen = false;
    emit changed();
}

void AgentSessionManager::closeAll()
{
    const QList<TabPtr> closing = m_tabs;
    for (const TabPtr &tab : closing)
        tab->disposeWebResources();
    m_tabs.clear();
    m_activeIndex = 0;
    m_roomOpen = false;
    emit changed();
}

void AgentSessionManager::restartAgent(const AgentModel &agent)
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i)->agent.agentId == agent.agentId) {
            closeTab(i);
            break;
        }
    }
    openAgent(agent);
}

QString AgentSessionManager::jsString(const QString &text)
{
    QString escaped = text;
    // Backslashes must be doubled first; otherwise the one added before a quote would be doubled
    // too and the quote would end the string. it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString AgentSessionManager::localeScript(const QString &code)
{
    const QString q = jsString(code);
    return QStringLiteral("window._zqLang = ") + q + QStringLiteral("; window.zqSetLang && window.zqSetLang(") + q
        + QStringLiteral(");");
}

void AgentSessionManager::pushLocale()
{
    const QString script = localeScript(AppConfig::localeNotifier().value());
    for (const TabPtr &tab : std::as_const(m_tabs))
        sendScript(tab, script);
}

void AgentSessionManager::releaseAllNow()
{
    for (const TabPtr &tab : std::as_const(m_tabs)) {
        // Cleared before the page is destroyed, and without blanking it or waiting for a timer as
        // normal disposal does.
        tab->controller = nullptr;
        tab->keepAlive.release();
    }
    m_tabs.clear();
    m_activeIndex = 0;
    m_roomOpen = false;
}

void AgentSessionManager::resetForTests()
{
    if (!g_instance)
        return;
    const QSignalBlocker blocker(g_instance.data());
    g_instance->releaseAllNow();
}
