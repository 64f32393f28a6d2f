/*
 * Builds the dashboard page, or a panel asking to reconnect when there is no session, and keeps it
 * in step with the user, the assistants and the open tabs. rebuild() replaces everything, while
 * rebuildHero() and rebuildBody() replace one part and leave the search field alone. Loads, the
 * user stream and service signals store their news in members first and then call the narrowest
 * rebuild that shows it. The coroutines test a guarded pointer after waiting before they touch the
 * screen, and m_loadGeneration lets a newer load discard the results of an older one.
 */
#include "screens/dashboard_screen.h"

#include "base/detached.h"
#include "core/arabic_ui_labels.h"
#include "core/arabic_utils.h"
#include "base/async.h"
#include "core/desktop_shortcuts.h"
#include "core/loc.h"
#include "core/locale_scope.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "core/preferences.h"
#include "core/review_copy.h"
#include "core/text_scale.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_field.h"
#include "core/design/zq_typography.h"
#include "platform/preferences_store.h"
#include "services/agent_service.h"
#include "services/agent_session_manager.h"
#include "services/agent_session_tab.h"
#include "services/auth_service.h"
#include "services/feature_flags_service.h"
#include "services/telemetry_service.h"
#include "services/update/update_service.h"
#include "widgets/app_error_state.h"
#include "widgets/app_snack_bar.h"
#include "widgets/dashboard_tiles.h"
#include "widgets/dual_calendar.h"
#include "widgets/hero_row_layout.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/specialists/specialist_card.h"
#include "widgets/specialists/tab_limit_dialog.h"
#include "widgets/update/update_ready_banner.h"
#include "widgets/update/update_ready_dialog.h"
#include "widgets/zq_bento_tile.h"
#include "widgets/zq_ink_card.h"
#include "widgets/zq_reveal.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Used for an assistant marked as coming soon and for a field without a single active assistant.
QString comingSoonText()
{
    return reviewCopy(QStringLiteral("Belum tersedia"), QStringLiteral("غير متاح حالياً"), QStringLiteral("Coming Soon"));
}

// Every other status, "coming_soon" included, is left out of the field counts and of the hero's
// offer; search() still lists such assistants.
bool isActive(const AgentModel &a) { return a.status == QLatin1String("active"); }

// The six field cards, laid out in 1 to 3 columns of equal cards.
class FieldGrid : public QWidget {
public:
    static constexpr int kSpacing = 12;
    explicit FieldGrid(QWidget *parent) : QWidget(parent)
    {
        // The grid has no layout of its own: it announces that its height follows its width and
        // places the cards itself in resizeEvent().
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    // The grid becomes the card's parent and owner. A card added before the grid is shown appears
    // together with it.
    void add(QWidget *card) { m_cards << card; card->setParent(this); }
    bool hasHeightForWidth() const override { return true; }
    int cardHeight() const { return int(144 * zq::textScale()); }
    int heightForWidth(int w) const override
    {
        const int columns = DashboardScreen::gridColumns(w, zq::textScale());
        // Division rounded up: six cards in 3 columns give (6 + 2) / 3 = 2 rows, and at text scale
        // 1 a height of 2 * 144 + 12 = 300. In 2 columns they give 3 rows and 456. The maximum
        // below keeps the spacing from going negative when there are no cards.
        const int rows = (int(m_cards.size()) + columns - 1) / columns;
        return rows * cardHeight() + std::max(0, rows - 1) * kSpacing;
    }
    QSize sizeHint() const override { return {700, heightForWidth(width() > 0 ? width() : 700)}; }
    QSize minimumSizeHint() const override
    {
        int w = 0;
        for (QWidget *c : m_cards)
            w = std::max(w, c->minimumSizeHint().width());
        return {w, cardHeight()}; // taller when narrow: heightForWidth

    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Must use the same column rule as heightForWidth(), or the rows would not fit the height
        // the grid was given.
        const int columns = DashboardScreen::gridColumns(width(), zq::textScale());
        // At width 700 with 3 columns this is (700 - 24) / 3 = 225, so the cards start at 0, 237
        // and 474 and the leftover pixel stays at the end.
        const int cw = (width() - (columns - 1) * kSpacing) / columns;
        for (int i = 0; i < m_cards.size(); ++i) {
            const QRect r((i % columns) * (cw + kSpacing), (i / columns) * (cardHeight() + kSpacing), cw, cardHeight());
            // The rectangles are computed left to right; visualRect() mirrors them in a
            // right-to-left layout, where the first card then stands at the right edge.
            m_cards[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
        }
        // sizeHint() depends on the current width, so the parent layout has to ask again after a
        // resize.
        updateGeometry();
    }

private:
    QList<QWidget *> m_cards;
};

} // namespace

const std::array<DashboardScreen::Field, 6> &DashboardScreen::fields()
{
    // The order here is the order of the cards. The id is compared with the assistants' fieldId
    // and handed to goToStudies(); the name is passed through Loc::text() before it is shown.
    static const std::array<Field, 6> table{{{"fiqh", "Fikih"},
                                             {"hadith", "Hadis"},
                                             {"tafsir", "Tafsir"},
                                             {"aqidah", "Akidah"},
                                             {"usul", "Usul Fikih"},
                                             {"lughah", "Bahasa Arab"}}};
    return table;
}

DashboardScreen::DashboardScreen(TabSwitch tabSwitch, QWidget *parent)
    : QWidget(parent), m_tabSwitch(std::move(tabSwitch)), m_agents(AgentService::getActiveAgentsSync())
{
    // rebuild() adds its page through layout(), so this layout has to exist before the first call.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Both parts show assistants, so both are built again from the list that is available without
    // waiting.
    connect(&AgentService::availabilityRevision(), &ChangeNotifier::changed, this, [this] {
        m_agents = AgentService::getActiveAgentsSync();
        rebuildHero();
        rebuildBody();
    });
    // Tabs matter only to the offered assistant in the hero; the body stays as it is.
    connect(&AgentSessionManager::instance(), &ChangeNotifier::changed, this, [this] { rebuildHero(); });
    // Coming back to the application counts as a refresh: the load is forced, unlike the first one
    // below.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        zq::runDetached(UpdateService::instance().checkForUpdatesSilently());
        loadData(true);
    });
    // The listener is not tied to this object as a signal connection would be, so it checks for
    // itself that the screen still exists.
    QPointer<DashboardScreen> self(this);
    m_userSubscription = AuthService().userStream().listen([self](const std::optional<UserModel> &user) {
        if (!self)
            return;
        // The stream repeats the session's user as it reads it again (and
        // passes through none on the way): the greeting is built again only
        // when the name it shows changes, or the session came or went.
        self->m_streamUser = user;
        // shownUser() already takes the new stream value into account here, so this compares the
        // name a new greeting would show with the one on screen. Without a page there is nothing
        // to compare, and showUser() builds one.
        if (self->m_root && self->m_hasSession == AuthService().hasAuthenticatedSession()
            && self->shownUser().name() == self->m_greetedName)
            return;
        self->showUser();
    });
    // Created before the first rebuild(), which hands it the scroll area to watch. Pulling forces
    // a load.
    m_refresher = new PullToRefresh(this, [this] { return loadData(true); });
    // Texts are resolved while the widgets are built, so a change of language needs the whole page
    // again.
    LocaleScope::watch(this, [this] { rebuild(); });
    rebuild();
    // The first page is already up with what was known at once. Both loads start when called and
    // run on although their tasks are dropped; they put their results into the page as they
    // arrive.
    loadData(false);
    loadLastOpenedAgent();
    connect(&UpdateService::instance(), &UpdateService::changed, this, &DashboardScreen::onUpdateServiceChanged);
    // The service itself keeps checks thirty minutes apart.
    zq::runDetached(UpdateService::instance().checkForUpdatesSilently());
}

void DashboardScreen::onUpdateServiceChanged()
{
    if (m_updateDialogShown || !UpdateService::instance().hasReadyUpdate())
        return;
    // Set before the dialog is queued, so further change signals cannot queue a second one. It is
    // not reset here: the dialog comes up at most once per screen.
    m_updateDialogShown = true;
    // The dialog opens from the event loop, after the service has finished notifying, and not at
    // all if the screen is gone by then.
    QTimer::singleShot(0, this, [this] { zq::runDetached(UpdateReadyDialog::show(this, &UpdateService::instance())); });
}

DashboardScreen::~DashboardScreen() = default;

// Null while the reconnect panel is shown, because that page has no search field.
QWidget *DashboardScreen::searchFocusTarget() const { return m_search ? m_search->lineEdit() : nullptr; }

void DashboardScreen::focusSearch()
{
    if (m_search)
        m_search->lineEdit()->setFocus(Qt::ShortcutFocusReason);
}

void DashboardScreen::clearSearch()
{
    if (m_search) {
        m_search->setText(QString());
        m_search->lineEdit()->clearFocus();
    }
    // Called directly as well, so the result does not hang on the field's own signal; if the query
    // is already empty, setQuery() returns at once.
    setQuery(QString());
}

// Compares trimmed text, so typing a space after "fikih" rebuilds nothing. Only the body is
// replaced, which leaves the field being typed in, its cursor and its focus untouched.
void DashboardScreen::setQuery(const QString &text)
{
    const QString q = text.trimmed();
    if (q == m_query)
        return;
    m_query = q;
    rebuildBody();
}

// ---- data ----

int DashboardScreen::fieldCount(const QList<AgentModel> &agents, const QString &fieldId)
{
    return int(std::count_if(agents.begin(), agents.end(),
                             [&](const AgentModel &a) { return a.fieldId == fieldId && isActive(a); }));
}

int DashboardScreen::gridColumns(int width, double textScale)
{
    // Large text wins over width: at scale 1.3, 14 * 1.3 = 18.2 gives one column even on a wide
    // page, while 1.25 gives 17.5 and leaves the choice to the width. There, 700 gives three
    // columns, 699 two and 339 one.
    if (14 * textScale > 18)
        return 1;
    return width >= 700 ? 3 : width >= 340 ? 2 : 1;
}

bool DashboardScreen::heroSideBySide(int width, double textScale)
{
    // Both limits are inclusive: at scale 1.5 the text is exactly 24 and the calendar may still
    // stand beside the hero.
    return width >= kHeroRowMinWidth && 16 * textScale <= 24;
}

QList<AgentModel> DashboardScreen::search(const QList<AgentModel> &agents, const QString &query)
{
    const QString q = query.trimmed();
    QList<AgentModel> found;
    // An empty query finds nothing rather than everything; rebuildBody() shows the field grid in
    // that case and does not ask for results.
    if (q.isEmpty())
        return found;
    // The title is tried as stored and as translated, so a query in either form finds the
    // assistant. Hits keep the order of the list, without ranking.
    for (const AgentModel &a : agents) {
        const QString title = a.title();
        bool hit = ArabicUtils::matches(title, q) || ArabicUtils::matches(Loc::text(title), q)
            || ArabicUtils::matches(a.titleArabic, q) || ArabicUtils::matches(Loc::text(a.subtitleAcademic()), q)
            || ArabicUtils::matches(a.category, q);
        // Book titles are read only when the assistant's own texts did not match; an assistant
        // without a book list simply stays unmatched.
        if (!hit && a.referenceBooks) {
            for (const BookModel &book : *a.referenceBooks)
                hit = hit || ArabicUtils::matches(book.title, q);
        }
        if (hit)
            found << a;
    }
    return found;
}

UserModel DashboardScreen::shownUser() const
{
    AuthService auth;
    const std::optional<CloudUser> cloud = auth.currentUser();
    const std::optional<UserModel> cached = auth.cachedCurrentUser();
    // The signed-in account decides whose data may be shown. After a switch from A to B, a stream
    // or loaded user that still carries A's uid fails the comparisons below and is passed over.
    const QString u = cloud ? cloud->uid : cached ? cached->uid() : QString();
    if (m_streamUser && m_streamUser->uid() == u)
        return *m_streamUser;
    if (m_user && m_user->uid() == u)
        return *m_user;
    if (cached)
        return *cached;
    // Last resort before any profile is known: the account's display name, or the localised
    // default greeting name when that is empty.
    const QString name = cloud && !cloud->displayName.isEmpty() ? cloud->displayName : Loc::tr(QStringLiteral("ahlanDefault"));
    return UserModel(cloud && !cloud->uid.isEmpty() ? cloud->uid : QStringLiteral("user"), name,
                     cloud ? cloud->email : QString(), cloud ? cloud->photoUrl : QString());
}

std::optional<AgentModel> DashboardScreen::resolveLastOpened() const
{
    // Empty until the preference has been read or an assistant has been opened.
    if (!m_lastOpenedAgentId)
        return std::nullopt;
    // Looks the id up in the current list, so a remembered assistant that is no longer active or
    // listed is not offered. The id may also name a sub-agent; the result is then its parent
    // adapted by forSubAgent(). Sub-agents of an inactive parent are not reached.
    for (const AgentModel &a : m_agents) {
        if (!isActive(a))
            continue;
        if (a.agentId == *m_lastOpenedAgentId)
            return a;
        if (a.subAgents) {
            for (const SubAgentModel &sub : *a.subAgents) {
                if (sub.id == *m_lastOpenedAgentId)
                    return a.forSubAgent(sub);
            }
        }
    }
    return std::nullopt;
}

// Falls through in a fixed order: the active tab, the last opened assistant, the first active one
// in the list, then nothing. A tab whose assistant is not active does not stop the search.
std::optional<AgentModel> DashboardScreen::offeredAgent() const
{
    if (const auto tab = AgentSessionManager::instance().activeTab(); tab && isActive(tab->agent))
        return tab->agent;
    if (std::optional<AgentModel> last = resolveLastOpened())
        return last;
    for (const AgentModel &a : m_agents) {
        if (isActive(a))
            return a;
    }
    return std::nullopt;
}

QCoro::Task<void> DashboardScreen::applyAgents(bool force, int generation)
{
    QPointer<DashboardScreen> self(this);
    try {
        const QList<AgentModel> agents = co_await AgentService().getAgents(force);
        // If load 4 starts while load 3 is waiting, the list of load 3 is dropped here, so a slow
        // old answer cannot overwrite a newer one.
        if (!self || generation != m_loadGeneration)
            co_return;
        m_agents = agents;
        rebuildHero();
        rebuildBody();
    } catch (const std::exception &e) {
        // The error ends here: the previous list stays on screen and loadData(), which waits for
        // this task, goes on.
        qWarning() << "[Dashboard] Assistant list not refreshed:" << e.what();
    }
}

QCoro::Task<void> DashboardScreen::loadData(bool force)
{
    // Makes every load still waiting an outdated one.
    const int g = ++m_loadGeneration;
    QPointer<DashboardScreen> self(this);
    // Started before the user is read, so both run side by side; the task is awaited further down.
    QCoro::Task<void> agents = applyAgents(force, g);
    AuthService auth;
    if (!auth.hasAuthenticatedSession()) {
        // Without a session no loaded user may linger; showUser() then changes the page to the
        // reconnect panel if it was still the full one.
        m_user.reset();
        showUser();
        // This only limits how long loadFinished is held back. Whether the list came in time does
        // not matter here, since applyAgents() puts it on screen itself.
        const bool inTime = co_await zq::withTimeout(std::move(agents), kLoadWaitMs);
        Q_UNUSED(inTime);
        if (self)
            emit loadFinished();
        co_return;
    }
    try {
        std::optional<UserModel> known = auth.cachedCurrentUser();
        if (!known) {
            std::optional<UserModel> fetched = co_await auth.getCurrentUserModel();
            known = fetched;
        }
        if (!self)
            co_return;
        // The address is taken from the web session, else from the known user, else from the cloud
        // account. It serves only to decide on a reread.
        QString email = auth.webSessionEmail().value_or(QString());
        if (email.isEmpty() && known)
            email = known->email();
        if (email.isEmpty()) {
            if (const std::optional<CloudUser> cloud = auth.currentUser())
                email = cloud->email;
        }
        email = email.trimmed();
        const bool reread = force && !email.isEmpty();
        // The lambda captures nothing and takes everything as parameters: a coroutine keeps copies
        // of its parameters, but captures stay in the lambda object, which may be gone when the
        // coroutine resumes.
        auto userAndFlags = [](bool reread, bool fetch, std::optional<UserModel> known,
                               bool force) -> QCoro::Task<std::optional<UserModel>> {
            // The flags start first and are awaited last, so they load while the user is being
            // read.
            QCoro::Task<FeatureFlags> flags = FeatureFlagsService::sync(force);
            AuthService auth;
            std::optional<UserModel> user = known;
            // A reread tries the cache before the service, a fetch goes straight to the service,
            // and with neither the known user is returned. A forced load without an address
            // therefore takes the second way.
            if (reread) {
                user = auth.cachedCurrentUser();
                if (!user) {
                    std::optional<UserModel> fetched = co_await auth.getCurrentUserModel();
                    user = fetched;
                }
            } else if (fetch) {
                std::optional<UserModel> fetched = co_await auth.getCurrentUserModel();
                user = fetched;
            }
            // Failing flags are only logged; the user that was read is still returned.
            try {
                co_await std::move(flags);
            } catch (const std::exception &e) {
                qWarning() << "[Dashboard] Feature flags not synced:" << e.what();
            }
            co_return user;
        };
        QCoro::Task<std::optional<UserModel>> both = userAndFlags(reread, !known || force, known, force);
        // Two levels of optional: an empty outer one means the time ran out, and the user known
        // before is kept; an empty inner one means the read finished without a user.
        const std::optional<std::optional<UserModel>> result = co_await zq::withTimeout(std::move(both), kLoadWaitMs);
        // A load overtaken during the wait ends here, before it can write m_user.
        if (!self || g != m_loadGeneration)
            co_return;
        const std::optional<UserModel> user = result ? *result : known;
        // The session is asked for again because it may have ended during the wait.
        m_user = AuthService().hasAuthenticatedSession() ? user : std::nullopt;
        showUser();
        const bool inTime = co_await zq::withTimeout(std::move(agents), kLoadWaitMs);
        Q_UNUSED(inTime);
    } catch (const std::exception &e) {
        qWarning() << "[Dashboard] Load ended early:" << e.what();
    }
    // Reached after errors too, so whoever waits for the signal is not left hanging by a failed
    // load.
    if (self)
        emit loadFinished();
}

QCoro::Task<void> DashboardScreen::loadLastOpenedAgent()
{
    QPointer<DashboardScreen> self(this);
    try {
        PreferencesStore *store = co_await Preferences::obtain();
        if (!self || !store)
            co_return;
        const QVariant value = store->value(QString::fromLatin1(kLastOpenedKey));
        // A missing or empty value leaves the id unset, and the hero goes on offering the first
        // active assistant.
        if (value.isValid() && !value.toString().isEmpty()) {
            m_lastOpenedAgentId = value.toString();
            // The hero was built before the preference arrived and may be offering another
            // assistant.
            rebuildHero();
        }
    } catch (const std::exception &e) {
        qWarning() << "[Dashboard] Last opened assistant not read:" << e.what();
    }
}

// ---- actions ----

void DashboardScreen::openNotebook(const AgentModel &agent)
{
    // The checks run before anything is remembered or opened: first the session, then
    // availability.
    if (!AuthService().hasAuthenticatedSession()) {
        AppSnackBar::warning(this, Loc::tr(QStringLiteral("sessionReconnectBody")));
        return;
    }
    // Either source is enough to hold an assistant back: its own status or the feature flags for
    // its id.
    if (agent.status == QLatin1String("coming_soon")
        || gateSubAgent(agent.agentId, FeatureFlagsService::current()) == SubAgentGate::comingSoon) {
        emit comingSoonRequested(agent);
        return;
    }
    const QString id = agent.agentId;
    QPointer<DashboardScreen> self(this);
    // Takes its data as parameters for the same reason as the lambda in loadData(). The id is
    // stored even if the screen has gone meanwhile; only the member and the hero need it alive.
    auto remember = [](QPointer<DashboardScreen> self, QString id) -> QCoro::Task<void> {
        try {
            PreferencesStore *store = co_await Preferences::obtain();
            if (!store)
                co_return;
            store->setValue(QString::fromLatin1(kLastOpenedKey), id);
            if (self) {
                self->m_lastOpenedAgentId = id;
                self->rebuildHero();
            }
        } catch (const std::exception &e) {
            qWarning() << "[Dashboard] Last opened assistant not stored:" << e.what();
        }
    };
    // Not awaited, so opening the assistant does not wait for the preferences.
    remember(self, id);
    // A refusal leads to the question about replacing a tab, which itself checks that the tab
    // limit was the cause.
    if (!AgentSessionManager::instance().openAgent(agent))
        confirmReplaceOldestTab(agent);
}

// The assistant is taken by value because the caller's reference may be gone by the time the
// dialog is answered.
QCoro::Task<void> DashboardScreen::confirmReplaceOldestTab(AgentModel agent)
{
    AgentSessionManager &manager = AgentSessionManager::instance();
    const auto tabs = manager.tabs();
    if (!manager.isAtTabLimit() || tabs.isEmpty())
        co_return;
    // The first open tab that is not the active one.
    const int closing = manager.activeIndex() == 0 ? 1 : 0;
    if (closing >= tabs.size())
        co_return;
    // The index serves only the wording of the question. openAgent() is not told it, so the
    // manager has to pick the tab to close by the same rule for the dialog to name the right one.
    const QString closeTitle = Loc::text(tabs.at(closing)->agent.title());
    const QString openTitle = Loc::text(agent.title());
    QPointer<DashboardScreen> self(this);
    const bool confirmed = co_await TabLimitDialog::ask(this, closeTitle, openTitle);
    if (confirmed && self)
        AgentSessionManager::instance().openAgent(agent, true);
}

void DashboardScreen::goToStudies(const QString &fieldId)
{
    // Inside the tab host the page is switched and the field passed along. Without a host the
    // route is pushed instead, with an invalid variant when no field was chosen.
    if (m_tabSwitch) {
        m_tabSwitch(1, fieldId);
        return;
    }
    NavigationGuard::safePushNamed(this, QStringLiteral("/specialists"),
                                   fieldId.isEmpty() ? QVariant() : QVariant(fieldId));
}

void DashboardScreen::openSavedNotes()
{
    // Depends on the tab host; without its callback the tap does nothing.
    if (m_tabSwitch)
        m_tabSwitch(2, QString());
}

// ---- view ----

void DashboardScreen::rebuild()
{
    m_dark = AppTheme::isDarkAt(this);
    // Focus and text are read before the old page goes, so a change of theme or language does not
    // interrupt typing. m_query is kept as it is and still fits the text put back below.
    const bool hadFocus = m_search && m_search->hasFieldFocus();
    const QString text = m_search ? m_search->text() : QString();
    m_hasSession = AuthService().hasAuthenticatedSession();
    // The old page may be in the middle of handling an event that led here, so it is hidden now
    // and deleted later from the event loop.
    if (m_root) {
        layout()->removeWidget(m_root);
        m_root->hide();
        m_root->deleteLater();
    }
    // The old widgets are on their way out, and other methods test these pointers to learn whether
    // a page part exists. Where the reconnect panel is built instead, they stay null.
    m_search = nullptr;
    m_calendar = nullptr;
    m_heroRow = nullptr;
    m_heroTile = nullptr;
    m_body = nullptr;

    if (!m_hasSession) {
        AppErrorState::Fields f;
        f.title = Loc::tr(QStringLiteral("sessionReconnectTitle"));
        f.message = Loc::tr(QStringLiteral("sessionReconnectBody"));
        f.icon = QStringLiteral("wifi_off_rounded");
        f.actionLabel = Loc::tr(QStringLiteral("sessionReconnectAction"));
        f.actionIcon = QStringLiteral("login_rounded");
        f.onAction = [this] {
            if (Navigator *nav = Navigator::of(this))
                nav->pushNamed(QStringLiteral("/login"));
        };
        m_root = new AppErrorState(f, this);
        m_root->setObjectName(QStringLiteral("reconnectPanel"));
        layout()->addWidget(m_root);
        m_root->show();
        emit rebuilt();
        return;
    }

    m_scroll = zqVerticalScrollArea(nullptr, 0);
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(20, 20, 20, 40);
    auto *content = new QWidget(page);
    content->setMaximumWidth(kMaxWidth);
    // Top alignment leaves the content at its own height instead of stretching it over a tall
    // window; its width is capped by kMaxWidth.
    centre->addWidget(content, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(new UpdateReadyBanner(content));
    m_heroRow = new QWidget(content);
    m_heroRow->setObjectName(QStringLiteral("heroRow"));
    // The row decides from the width it is given, whenever it is given one.
    m_heroLayout = new HeroRowLayout(m_heroRow, [](int width) { return heroSideBySide(width, zq::textScale()); },
                                     kCalendarWidth, 16, 24);
    m_heroSlot = new QWidget(m_heroRow);
    m_heroSlotLayout = new QVBoxLayout(m_heroSlot);
    m_heroSlotLayout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new DualCalendar(m_heroRow);
    m_heroLayout->addWidget(m_heroSlot);
    m_heroLayout->addWidget(m_calendar);
    column->addWidget(m_heroRow);
    // Needs the slot and its layout from just above.
    rebuildHero();

    column->addSpacing(24);
    m_search = new ZQTextField(content);
    m_search->setObjectName(QStringLiteral("dashboardSearch"));
    m_search->setLeadingIcon(QStringLiteral("search_rounded"));
    m_search->setHint(Loc::tr(QStringLiteral("dashboardSearchHint")));
    m_search->setClearable(true, Loc::tr(QStringLiteral("clearSearch")));
    m_search->setMinimumHeight(56);
    // Set before the signals are connected, so putting the old text back does not count as typing.
    m_search->setText(text);
    connect(m_search, &ZQTextField::textChanged, this, [this](const QString &t) { setQuery(t); });
    connect(m_search, &ZQTextField::cleared, this, [this] { setQuery(QString()); });
    column->addWidget(m_search);
    column->addSpacing(18);

    m_body = new QWidget(content);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    column->addWidget(m_body);
    column->addStretch(1);
    m_scroll->setWidget(page);
    // The previous scroll area goes with the old page, so the refresher is pointed at the new one
    // each time.
    m_refresher->watch(m_scroll);

    DesktopShortcuts::Callbacks keys;
    keys.onFind = [this] { focusSearch(); };
    keys.onEscape = [this] { clearSearch(); };
    // The shortcuts wrap the scroll area and are the page's root, so they are replaced along with
    // it.
    m_root = new DesktopShortcuts(m_scroll, keys, this);
    layout()->addWidget(m_root);
    m_root->show();
    // Uses the kept query: if a search was under way, its results come back instead of the field
    // grid.
    rebuildBody();
    if (hadFocus)
        focusSearch();
    emit rebuilt();
}

void DashboardScreen::showUser()
{
    // Only the greeting names the user: the rest of the page stays (with its
    // scroll position) unless the session came or went.
    if (m_root && m_hasSession == AuthService().hasAuthenticatedSession())
        rebuildHero();
    else
        rebuild();
}

QWidget *DashboardScreen::buildHeroTile()
{
    const bool dark = m_dark;
    const UserModel user = shownUser();
    // Recorded for the user stream's listener, which compares it with the next name to avoid a
    // needless rebuild.
    m_greetedName = user.name();
    const std::optional<AgentModel> agent = offeredAgent();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *greeting = new ZQText(Loc::tr(QStringLiteral("ahlanWithName"), {user.name()}),
                                [dark] { return ZQTypography::screenTitle(ZQColors::ink(dark)).withSize(24); }, inner);
    greeting->setObjectName(QStringLiteral("greeting"));
    column->addWidget(greeting);
    if (agent) {
        auto *caption = new ZQText(Loc::text(agent->title()),
                                   [dark] { return ZQTypography::body(ZQColors::secondaryText(dark)); }, inner);
        caption->setObjectName(QStringLiteral("offeredAgent"));
        column->addWidget(caption);
    }
    // Takes up spare height, so the button stays at the bottom when the tile is made taller than
    // its texts need.
    column->addStretch(1);
    column->addSpacing(12);
    auto *button = new ZQButton(ZQButton::Variant::Filled,
                                Loc::tr(agent ? QStringLiteral("continueStudy") : QStringLiteral("openAssistant")),
                                QStringLiteral("arrow_forward_rounded"), inner);
    button->setObjectName(QStringLiteral("heroAction"));
    // The offer is worked out again at the click instead of being captured, so the button opens
    // what is current then, or the studies page if nothing is left to offer.
    connect(button, &QPushButton::clicked, this, [this] {
        if (const std::optional<AgentModel> offered = offeredAgent())
            openNotebook(*offered);
        else
            goToStudies();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch(1);
    column->addLayout(row);
    return new ZQBentoTile(inner, ZQBentoTile::Options{.insets = QMargins(24, 24, 24, 24)});
}

void DashboardScreen::rebuildHero()
{
    // The session is tested too because m_heroSlot is not cleared when the reconnect panel
    // replaces the page and would then point into the discarded one.
    if (!m_heroSlot || !m_hasSession)
        return;
    // This can run during the click on the tile's own button, since opening an assistant may
    // notify the session manager's listeners. Deleting the tile at once would destroy the button
    // while it is still handling the click.
    if (m_heroTile) {
        m_heroSlotLayout->removeWidget(m_heroTile);
        m_heroTile->hide();
        m_heroTile->deleteLater();
    }
    m_heroTile = buildHeroTile();
    m_heroTile->setObjectName(QStringLiteral("heroTile"));
    m_heroSlotLayout->addWidget(m_heroTile);
    m_heroTile->show();
}

QWidget *DashboardScreen::buildResults()
{
    const bool dark = m_dark;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ZQText(Loc::tr(QStringLiteral("searchResults")),
                                 [dark] { return ZQTypography::cardTitle(ZQColors::ink(dark)); }, box));
    column->addSpacing(12);
    const QList<AgentModel> found = search(m_agents, m_query);
    if (found.isEmpty()) {
        auto *none = new ZQText(Loc::tr(QStringLiteral("noAssistantsFound")),
                                [dark] { return ZQTypography::body(ZQColors::secondaryText(dark)); }, box);
        none->setObjectName(QStringLiteral("noResults"));
        none->setAlignment(Qt::AlignHCenter);
        column->addSpacing(32);
        column->addWidget(none);
        column->addSpacing(32);
        return box;
    }
    for (int i = 0; i < found.size(); ++i) {
        if (i > 0)
            column->addSpacing(10);
        // Copied, so the card's tap keeps its own assistant even after m_agents has been replaced.
        const AgentModel agent = found[i];
        // Such a card is labelled but can still be tapped; openNotebook() then emits
        // comingSoonRequested instead of opening a tab.
        const bool soon = agent.status == QLatin1String("coming_soon");
        SpecialistCard::Data data;
        data.title = agent.title();
        data.titleArabic = agent.titleArabic;
        if (soon)
            data.statusLabel = comingSoonText();
        data.comingSoon = soon;
        data.onTap = [this, agent] { openNotebook(agent); };
        auto *card = new SpecialistCard(std::move(data));
        card->setObjectName(QStringLiteral("result_") + agent.agentId);
        column->addWidget(card);
    }
    return box;
}

QWidget *DashboardScreen::buildFieldGrid()
{
    auto *grid = new FieldGrid(nullptr);
    grid->setObjectName(QStringLiteral("fieldGrid"));
    int position = 0;
    for (const Field &field : fields()) {
        const QString id = QString::fromLatin1(field.fieldId);
        const QString name = Loc::text(QString::fromUtf8(field.name));
        // The prefix is added only outside Arabic: "Hadis" becomes "AI Hadis" when its name is
        // shown untranslated.
        const QString title = Loc::isArabic() ? name : QStringLiteral("AI ") + name;
        const int n = fieldCount(m_agents, id);
        auto *inner = new QWidget;
        auto *column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto *titleText = new ZQText(title, [] {
            return ScholarlyFonts::outfit({.color = QColor(Qt::white), .fontSize = 20, .fontWeight = 600, .height = 1.25});
        }, inner);
        titleText->setMaxLines(2);
        column->addWidget(titleText);
        column->addStretch(1);
        // The count covers active assistants only, so a field whose assistants are all still to
        // come shows the coming-soon text rather than a zero.
        auto *count = new ZQText(n == 0 ? comingSoonText() : Loc::tr(QStringLiteral("assistantsAvailableCount"), {QString::number(n)}),
                                 [] { return ZQTypography::captionMedium(ZQColors::atOpacity(QColor(Qt::white), 0.72)); }, inner);
        count->setObjectName(QStringLiteral("count_") + id);
        column->addWidget(count);
        ZQInkCard::Options options;
        // Every grid id has its own Arabic label.
        options.watermark = ArabicUiLabels::forField(id, QString());
        options.semanticsLabel = title;
        options.onTap = [this, id] { goToStudies(id); };
        auto *card = new ZQInkCard(inner, options);
        card->setObjectName(QStringLiteral("field_") + id);
        grid->add(new ZQReveal(position + 2, std::nullopt, card));
        ++position;
    }
    return grid;
}

void DashboardScreen::rebuildBody()
{
    if (!m_body)
        return;
    // Empties the layout of widgets and spacers alike. Deleting the item frees only the layout's
    // entry; its widget is hidden at once, so it does not show through the new content, and is
    // deleted later because one of its own clicks may have led here.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const bool dark = m_dark;
    // Results take the place of the whole body: the grid and the tiles below it return when the
    // query is empty again.
    if (!m_query.isEmpty()) {
        m_bodyLayout->addWidget(buildResults());
        return;
    }
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *heading = new ZQText(Loc::tr(QStringLiteral("chooseField")),
                               [dark] { return ZQTypography::cardTitle(ZQColors::ink(dark)); }, header);
    heading->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    row->addWidget(heading, 1);
    auto *seeAll = new ZQButton(ZQButton::Variant::Text, Loc::tr(QStringLiteral("seeAll")), QString(), header);
    seeAll->setObjectName(QStringLiteral("seeAll"));
    connect(seeAll, &QPushButton::clicked, this, [this] { goToStudies(); });
    row->addWidget(seeAll);
    row->addWidget(new ZQIconView(QStringLiteral("chevron_right_rounded"), 18, ZQColors::ink(dark), header));
    m_bodyLayout->addWidget(header);
    m_bodyLayout->addSpacing(14);
    m_bodyLayout->addWidget(buildFieldGrid());
    m_bodyLayout->addSpacing(12);
    // This tile and the two below take nothing from the assistant list, but the loop above has
    // removed them, so they are created anew on every rebuild of the body.
    auto *recent = new RecentNoteTile([this] { openSavedNotes(); });
    recent->setObjectName(QStringLiteral("recentNoteTile"));
    m_bodyLayout->addWidget(recent);
    m_bodyLayout->addSpacing(12);
    auto *library = new LibraryNumbersTile;
    library->setObjectName(QStringLiteral("libraryTile"));
    m_bodyLayout->addWidget(library);
    m_bodyLayout->addSpacing(12);
    auto *adab = new AdabOfDayTile;
    adab->setObjectName(QStringLiteral("adabTile"));
    m_bodyLayout->addWidget(adab);
}

void DashboardScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Palette events also arrive when the brightness stays the same. A real change needs the full
    // page because the text styles captured the old value when they were built. rebuild() stores
    // the new value first, so palette events it causes do not start another one.
    if (event->type() == QEvent::PaletteChange && AppTheme::isDarkAt(this) != m_dark)
        rebuild();
}
