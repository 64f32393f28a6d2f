/*
 * Shows the assistants as a searchable, filterable list and opens the chosen one in a session tab,
 * or a dialog if it is not available yet. Search, corpus, field, user, availability and loaded
 * data all change members first and then call refresh(), which compares a signature of what should
 * be shown with that of the current body. Only a difference rebuilds the body; otherwise the
 * flagship card just receives new figures. Long lists are built in portions over several event
 * loop turns. Coroutines hold a guarded pointer to the page and check it after waiting, because
 * the page may close meanwhile.
 */
#include "screens/specialist_list_screen.h"

#include "base/detached.h"
#include "core/app_copy.h"
#include "core/arabic_utils.h"
#include "base/async.h"
#include "core/loc.h"
#include "core/native_copy.h"
#include "core/navigator.h"
#include "core/design/app_theme.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_field.h"
#include "core/design/zq_typography.h"
#include "platform/native_services.h"
#include "platform/preferences_store.h"
#include "services/agent_session_manager.h"
#include "services/feature_flags_service.h"
#include "services/telemetry_service.h"
#include "services/zarqelin_catalog_repository.h"
#include "widgets/haptics.h"
#include "widgets/motion/settled_layout.h"
#include "widgets/onboarding/centred_column.h"
#include "widgets/page_app_bar.h"
#include "widgets/specialists/assistant_grid.h"
#include "widgets/specialists/assistant_grid_card.h"
#include "widgets/specialists/corpus_kind_control.h"
#include "widgets/specialists/field_chip_row.h"
#include "widgets/specialists/scholars_coming_soon.h"
#include "screens/specialist_links.h"
#include "widgets/specialists/tab_limit_dialog.h"
#include "widgets/specialists/vavezedaze_flagship_card.h"
#include "widgets/zq_reveal.h"
#include "widgets/zq_skeleton_list.h"

#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kListSideMargin = 20;
constexpr int kStoreLimitMs = 5000;

// Shared by every page in the process. They are read again each time a timer is started, so a
// changed value also reaches pages that already exist.
int g_listDebounceMs = SpecialistListScreen::kSearchDebounceMs;
int g_settleMs = SpecialistListScreen::kBackgroundSettleMs;

// Two spellings mean no field filter: the empty id, which selectCorpus() sets, and the kAllFields
// id.
bool isAll(const QString &fieldId) { return fieldId.isEmpty() || fieldId == QLatin1String(SpecialistListScreen::kAllFields); }

bool isComingSoon(const AgentModel &agent) { return agent.status == QLatin1String(AgentModel::kComingSoon); }

// Decides whether a card gets an action for its references: the assistant must be available and
// have a catalogue key that is not empty.
bool hasLibrary(const AgentModel &agent) { return !isComingSoon(agent) && agent.catalogKey && !agent.catalogKey->isEmpty(); }

// The id is taken by value because the write can outlast the caller's string. Storing is a
// convenience: a missing store, a timeout or an error ends it without disturbing the opening of
// the assistant.
QCoro::Task<void> writeLastOpened(QString id)
{
    const std::shared_ptr<PreferencesStore> store = NativeServices::instance().preferences;
    if (!store)
        co_return;
    try {
        // Nothing is written to a store that has not loaded. No answer within the limit and an
        // answer of false are treated alike, and loading and writing have 5000 ms each.
        if (!store->isLoaded()) {
            const std::optional<bool> loaded = co_await zq::withTimeout(store->load(), kStoreLimitMs);
            if (!loaded || !*loaded)
                co_return;
        }
        const std::optional<bool> stored = co_await zq::withTimeout(
            store->setString(QString::fromLatin1(SpecialistListScreen::kLastOpenedKey), id), kStoreLimitMs);
        if (!stored || !*stored)
            qDebug() << "[SpecialistList] Last opened assistant not stored";
    } catch (...) {
        qDebug() << "[SpecialistList] Last opened assistant not stored";
    }
}
} // namespace

void SpecialistListScreen::setDurationsForTests(int searchDebounceMs, int backgroundSettleMs)
{
    g_listDebounceMs = searchDebounceMs;
    g_settleMs = backgroundSettleMs;
}

SpecialistListScreen::SpecialistListScreen(std::optional<FieldModel> field, QWidget *parent, int firstScreenHeight)
    : QWidget(parent), m_field(std::move(field)), m_appState(QGuiApplication::applicationState()),
      m_firstScreenHeight(firstScreenHeight)
{
    setObjectName(QStringLiteral("SpecialistListScreen"));
    setFocusPolicy(Qt::ClickFocus);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(g_listDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &SpecialistListScreen::applySearch);
    m_backgroundSettle.setSingleShot(true);
    m_backgroundSettle.setInterval(g_settleMs);
    // The state is looked at again when the timer fires, so only an application that is still not
    // active counts as having been in the background.
    connect(&m_backgroundSettle, &QTimer::timeout, this, [this] {
        if (m_appState != Qt::ApplicationActive)
            m_wentToBackground = true;
    });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new PageAppBar(this);
    // Only a page for one field gets a back action in its bar; the back keys work on both kinds of
    // page.
    if (m_field)
        m_appBar->setOnBack([this] { goBack(); });
    outer->addWidget(m_appBar);

    auto *header = new QWidget;
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(kListSideMargin, 4, kListSideMargin, 12);
    headerColumn->setSpacing(12);
    m_search = new ZQTextField(header);
    m_search->setObjectName(QStringLiteral("assistantSearch"));
    m_search->setLeadingIcon(QStringLiteral("search_rounded"));
    m_search->setMinimumHeight(44);
    connect(m_search, &ZQTextField::textChanged, this, &SpecialistListScreen::onSearchChanged);
    connect(m_search, &ZQTextField::cleared, this, &SpecialistListScreen::clearSearch);
    headerColumn->addWidget(m_search);
    // The switch and the chips exist only on the page without a fixed field, which is why later
    // code tests both pointers before use.
    if (!m_field) {
        m_corpus = new CorpusKindControl(m_kind, [this](CorpusKind kind) { selectCorpus(kind); }, header);
        headerColumn->addWidget(m_corpus);
        m_chips = new FieldChipRow([this](const QString &id) { selectField(id); }, header);
        headerColumn->addWidget(m_chips);
    }
    outer->addWidget(new CentredColumn(header, kMaxContentWidth, this));

    auto *holder = new QWidget(this);
    // The body takes whatever height is left and scrolls inside it; its own
    // wish must not count towards the page's height for a width.
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_bodyHolder = new QVBoxLayout(holder);
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(holder, 1);

    // 1. The application's return to the foreground.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &SpecialistListScreen::handleApplicationState);
    // 2. Availability changes.
    connect(&AgentService::availabilityRevision(), &ChangeNotifier::changed, this,
            &SpecialistListScreen::onAvailabilityChanged);
    // 3. The session user: every change rebuilds; errors are ignored.
    QPointer<SpecialistListScreen> self(this);
    // The user itself is not read: the event only prompts refresh(), which leaves the cards
    // standing when the same ones would be shown.
    m_userSubscription = m_auth.userStream().listen(
        [self](const std::optional<UserModel> &) {
            if (self)
                self->refresh();
        },
        [](std::exception_ptr) {});
    // 4. The selected field.
    m_selectedFieldId = m_field ? m_field->id : QString();

    Loc::watch(this, [this] {
        applyTexts();
        refresh();
    });
    // Figures read before (by an earlier page) are there from the start, so
    // the list is not built without them and at once again with them.
    if (const std::optional<AiLibraryMetadataMap> &known = ZarqelinCatalogRepository::instance().metadata())
        m_figures = *known;
    applyTexts();
    rebuildBody();
    // 5. The assistants, then 6. the library figures.
    zq::runDetached(loadAgents());
    // Does not wait for the assistants. The two reads may finish in either order, and each
    // refreshes the page by itself.
    zq::runDetached(loadFigures());
}

SpecialistListScreen::~SpecialistListScreen() = default;

// ---- filtering

QList<AgentModel> SpecialistListScreen::filterAgents(const QList<AgentModel> &agents, CorpusKind kind,
                                                     const QString &fieldId, const QString &query)
{
    QList<AgentModel> kept;
    // Assistants belong to the discipline corpus alone; any other kind gives an empty list before
    // field or query are looked at.
    if (kind != CorpusKind::discipline)
        return kept;
    for (const AgentModel &agent : agents) {
        if (!isAll(fieldId) && agent.fieldId != fieldId)
            continue;
        // A query keeps an assistant if any one of title, Arabic title, academic subtitle or
        // description matches. An empty query skips the text test entirely.
        if (!query.isEmpty() && !ArabicUtils::matches(agent.title(), query) && !ArabicUtils::matches(agent.titleArabic, query)
            && !ArabicUtils::matches(agent.subtitleAcademic(), query) && !ArabicUtils::matches(agent.description, query))
            continue;
        kept.append(agent);
    }
    return kept;
}

QList<AgentModel> SpecialistListScreen::orderForList(QList<AgentModel> filtered, const QString &query)
{
    // Search results keep the order in which they came, so the flagship is not lifted to the top
    // while a query is set.
    if (!query.isEmpty())
        return filtered;
    const auto rank = [](const AgentModel &a) {
        if (a.agentId == QLatin1String(kFlagshipId))
            return 0;
        return a.status == QLatin1String(AgentModel::kActive) ? 1 : 2;
    };
    // Stability keeps the given order within a rank. For example A (not active), B (active), C
    // (active) and the flagship F have ranks 2, 1, 1, 0 and come out as F, B, C, A.
    std::stable_sort(filtered.begin(), filtered.end(),
                     [&rank](const AgentModel &a, const AgentModel &b) { return rank(a) < rank(b); });
    return filtered;
}

QList<AgentModel> SpecialistListScreen::filteredAgents() const
{
    return filterAgents(m_agents, m_kind, m_selectedFieldId, m_query);
}

// ---- loading

QCoro::Task<void> SpecialistListScreen::loadAgents(bool forceRefresh)
{
    // Numbers this load so that an older one finishing later is dropped: if load 1 is still
    // waiting when load 2 starts, load 1 finds the counter at 2 and changes nothing.
    const int generation = ++m_generation;
    // The flags are brought up to date alongside and not awaited, so a slow sync does not hold
    // back the list.
    zq::runDetached(FeatureFlagsService::sync(forceRefresh));
    QPointer<SpecialistListScreen> self(this);
    QList<AgentModel> agents;
    bool failed = false;
    try {
        agents = co_await m_agentService.getAgents(forceRefresh);
    } catch (...) {
        // Only notes the failure; the page is touched after the check below, since it may have
        // closed during the wait.
        failed = true;
    }
    if (!self || generation != self->m_generation)
        co_return;
    // A failed load falls back to the list the service can give without waiting, and m_loading is
    // cleared either way, so the skeleton does not stay up after an error.
    self->m_agents = failed ? AgentService::getActiveAgentsSync() : agents;
    self->m_loading = false;
    self->refresh();
}

// Takes the list at hand instead of starting a load. The generation stays as it is, so a load
// already under way still delivers its result afterwards.
void SpecialistListScreen::onAvailabilityChanged()
{
    m_agents = AgentService::getActiveAgentsSync();
    m_loading = false;
    refresh();
}

QCoro::Task<void> SpecialistListScreen::loadFigures()
{
    QPointer<SpecialistListScreen> self(this);
    try {
        const std::optional<AiLibraryMetadataMap> map =
            co_await zq::withTimeout(ZarqelinCatalogRepository::instance().loadAllMetadata(), kFiguresLimitMs);
        // A timeout, a closed page or figures equal to those held all end here, sparing a refresh.
        // The page is tested before m_figures is read through it.
        if (!map || !self || *map == self->m_figures)
            co_return;
        self->m_figures = *map;
        self->refresh();
    } catch (...) {
        // Uses no member of the page, so the report also goes out when the page has closed in the
        // meantime.
        TelemetryService::instance().reportError(describeException(std::current_exception()), QString(),
                                                 QStringLiteral("library_metadata"));
    }
}

void SpecialistListScreen::handleApplicationState(Qt::ApplicationState state)
{
    m_appState = state;
    if (state == Qt::ApplicationActive) {
        m_backgroundSettle.stop();
        // Reads and clears the mark in one step, so one stay in the background causes one forced
        // load and the next activation without such a stay causes none.
        const bool cameBack = std::exchange(m_wentToBackground, false);
        if (cameBack)
            zq::runDetached(loadAgents(true));
        return;
    }
    // These states count as background at once, without the settling time that the inactive state
    // needs.
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        m_wentToBackground = true;
        return;
    }
    // Inactive: only a stay in the background counts, not a passing flip.
    if (!m_wentToBackground && !m_backgroundSettle.isActive()) {
        // Reached only when no wait is running, so repeated inactive events do not push the end of
        // the settling time further away.
        m_backgroundSettle.setInterval(g_settleMs);
        m_backgroundSettle.start();
    }
}

// ---- search, corpus and field

void SpecialistListScreen::onSearchChanged(const QString &)
{
    // Every edit starts the wait anew, so the list is filtered once after a pause in typing and
    // not for each letter.
    m_debounce.stop();
    m_debounce.setInterval(g_listDebounceMs);
    m_debounce.start();
}

void SpecialistListScreen::applySearch()
{
    // Reads the field when the timer fires, so the latest text counts. Text of spaces alone
    // becomes an empty query, which shows the full list and hides the clear button.
    m_query = m_search->text().trimmed();
    m_search->setClearable(!m_query.isEmpty(), Loc::tr(QStringLiteral("clearSearch")));
    refresh();
}

void SpecialistListScreen::clearSearch()
{
    m_debounce.stop();
    if (!m_search->text().isEmpty())
        m_search->setText(QString());
    // Emptying the field above reports a text change, which starts the debounce again through
    // onSearchChanged(). This second stop prevents a needless later search; the first covers a
    // field that was already empty.
    m_debounce.stop();
    m_query.clear();
    m_search->setClearable(false);
    refresh();
}

void SpecialistListScreen::selectCorpus(CorpusKind kind)
{
    m_kind = kind;
    // A field chosen in one corpus does not carry over, so a return to the disciplines starts with
    // all fields.
    m_selectedFieldId.clear();
    if (m_corpus)
        m_corpus->setCurrent(kind);
    if (m_chips)
        m_chips->setSelectedId(QString());
    refresh();
}

void SpecialistListScreen::selectField(const QString &id)
{
    m_selectedFieldId = id;
    if (m_chips)
        m_chips->setSelectedId(id);
    refresh();
}

// ---- opening

void SpecialistListScreen::storeLastOpened(const QString &id) { zq::runDetached(writeLastOpened(id)); }

// An assistant that is coming soon only gets the dialog and is not stored as last opened. For the
// others a refusal by the session manager leads to the question about replacing a tab.
void SpecialistListScreen::openAgent(const AgentModel &agent)
{
    Haptics::lightImpact();
    if (isComingSoon(agent)) {
        zq::runDetached(SpecialistLinks::showComingSoon(this, agent));
        return;
    }
    storeLastOpened(agent.agentId);
    if (AgentSessionManager::instance().openAgent(agent))
        return;
    zq::runDetached(confirmReplaceOldestTab(agent));
}

void SpecialistListScreen::openVavezedazeSubAgent(const AgentModel &parent, const SubAgentModel &sub)
{
    Haptics::lightImpact();
    // The flags are read at the moment of the tap, so a sync that finished after the card was
    // built already counts.
    if (gateSubAgent(sub.id, FeatureFlagsService::current()) == SubAgentGate::comingSoon) {
        // A copy made for the dialog alone: it joins the branch's names to the parent's, and the
        // assistant in the list keeps its own titles.
        const AgentModel shown = parent.copyWith(
            {.title = QStringLiteral("Fikih Vavezedaze: ") + sub.name(),
             .titleArabic = parent.titleArabic + QStringLiteral(": ") + sub.nameArabic});
        zq::runDetached(SpecialistLinks::showComingSoon(this, shown));
        return;
    }
    // The branch becomes an assistant in its own right here, and from now on its own id is stored
    // and opened, not the parent's.
    const AgentModel tab = parent.forSubAgent(sub);
    storeLastOpened(tab.agentId);
    if (AgentSessionManager::instance().openAgent(tab))
        return;
    zq::runDetached(confirmReplaceOldestTab(tab));
}

// The assistant is passed by value because the question may stay open longer than the card or list
// it came from.
QCoro::Task<void> SpecialistListScreen::confirmReplaceOldestTab(AgentModel agent)
{
    AgentSessionManager &manager = AgentSessionManager::instance();
    const auto tabs = manager.tabs();
    // The manager can also refuse for a reason other than a full set of tabs; then there is
    // nothing to replace and no question is asked.
    if (!manager.isAtTabLimit() || tabs.isEmpty())
        co_return;
    // Finds the tab the dialog names: the first, unless that is the active one, then the second.
    // Active index 3 gives 0 and active index 0 gives 1; with a single active tab 1 is out of
    // range and the next check ends the task.
    const int closing = manager.activeIndex() == 0 ? 1 : 0;
    if (closing >= tabs.size())
        co_return;
    // Both titles are copied before the wait, since the tabs may change while the dialog is open.
    const QString closeTitle = Loc::text(tabs.at(closing)->agent.title());
    const QString openTitle = Loc::text(agent.title());
    QPointer<SpecialistListScreen> self(this);
    const bool confirmed = co_await TabLimitDialog::ask(this, closeTitle, openTitle);
    // A page closed during the question cancels the opening even if the answer was yes.
    if (confirmed && self)
        AgentSessionManager::instance().openAgent(agent, true);
}

// ---- back

void SpecialistListScreen::goBack()
{
    // The shell comes first: as one of its pages the list has to switch tabs, not pop whatever
    // page the navigator holds. Outside it, canPop() keeps the last page from being removed.
    if (SpecialistLinks::returnToShellHome(this))
        return;
    Navigator *navigator = Navigator::of(this);
    if (navigator && navigator->canPop())
        navigator->pop();
}

void SpecialistListScreen::keyPressEvent(QKeyEvent *event)
{
    // Alt must be the only modifier, so Ctrl+Alt+Left passes on to the base class like other keys.
    const bool back = event->key() == Qt::Key_Back
        || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
    if (back) {
        goBack();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- building

void SpecialistListScreen::applyTexts()
{
    if (!m_field) {
        m_appBar->setTitle(AppCopy::navStudies());
    } else {
        // A field with id x is looked up as field_x in the native copy first; without such an
        // entry its own name is used.
        const QString key = QStringLiteral("field_") + m_field->id;
        m_appBar->setTitle(NativeCopy::has(key) ? NativeCopy::text(key) : Loc::text(m_field->name));
    }
    m_search->setHint(Loc::tr(QStringLiteral("assistantSearch")));
    m_search->lineEdit()->setAccessibleName(Loc::tr(QStringLiteral("assistantSearch")));
    m_search->setClearable(!m_query.isEmpty(), Loc::tr(QStringLiteral("clearSearch")));
}

// Called after every change of data or choice, often with no visible effect. Keeping the body when
// its signature is unchanged preserves the scroll position and avoids playing the reveals again.
void SpecialistListScreen::refresh()
{
    if (m_chips)
        m_chips->setVisible(m_kind == CorpusKind::discipline);
    if (bodySignature() != m_bodySignature) {
        rebuildBody();
        return;
    }
    // The same cards: new figures reach the one card that shows them.
    if (m_flagship)
        m_flagship->setMetadata(ZarqelinCatalogRepository::exactMetadata(m_figures, QString::fromLatin1(kFlagshipId)));
}

// Sums up what the body would show. Each listed assistant adds its id, a colon and its status, so
// a list can never equal one of the three plain words. Order counts too, but texts and figures do
// not: those must reach existing widgets by another way, as the flagship's figures do in
// refresh().
QString SpecialistListScreen::bodySignature() const
{
    if (m_kind == CorpusKind::scholar)
        return QStringLiteral("scholar");
    if (m_loading)
        return QStringLiteral("loading");
    const QList<AgentModel> shown = orderForList(filteredAgents(), m_query);
    if (shown.isEmpty())
        return QStringLiteral("empty");
    QStringList parts;
    for (const AgentModel &agent : shown)
        parts << agent.agentId + QLatin1Char(':') + agent.status;
    return parts.join(QLatin1Char(','));
}

// Forgets the pointers into the old body before building, because those widgets are destroyed with
// it. Clearing m_laterCards also stops turns still planned for the old grid from adding its cards
// to the new body.
void SpecialistListScreen::rebuildBody()
{
    m_bodySignature = bodySignature();
    m_flagship = nullptr;
    m_grid = nullptr;
    m_cards.clear();
    m_laterCards.clear();
    m_listScroll = nullptr;
    QWidget *next = nullptr;
    if (m_kind == CorpusKind::scholar) {
        next = new ScholarsComingSoon;
    } else if (m_loading) {
        auto *skeleton = new QWidget;
        auto *column = new QVBoxLayout(skeleton);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new CentredColumn(new ZQSkeletonList(kSkeletonCount, kSkeletonHeight), kMaxContentWidth,
                                            skeleton));
        column->addStretch(1);
        next = skeleton;
    } else {
        const QList<AgentModel> shown = orderForList(filteredAgents(), m_query);
        next = shown.isEmpty() ? buildEmptyState() : buildList(shown);
    }
    next->setParent(m_bodyHolder->parentWidget());
    if (m_body) {
        delete m_bodyHolder->replaceWidget(m_body, next); // the old item is ours to free
        // One never on screen (replaced while the page is built) goes at
        // once: removed a turn later it would have the page, fading in by
        // then, painted whole again.
        if (m_body->isVisible()) {
            // Hidden now but deleted only back in the event loop, since the rebuild could have
            // been set off from a handler of one of its own widgets.
            m_body->hide();
            m_body->deleteLater();
        } else {
            delete m_body;
        }
    } else {
        m_bodyHolder->addWidget(next);
    }
    m_body = next;
    m_body->show();
    // Sent last, so a listener finds the new body in place and shown.
    emit bodyRebuilt();
}

QWidget *SpecialistListScreen::buildList(const QList<AgentModel> &shown)
{
    QScrollArea *scroll = zqVerticalScrollArea(nullptr, 0);
    scroll->setObjectName(QStringLiteral("assistantList"));
    m_listScroll = scroll;
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(kListSideMargin, 4, kListSideMargin, 32);
    column->setSpacing(0);

    QPointer<SpecialistListScreen> self(this);
    std::optional<AgentModel> flagship;
    QList<AgentModel> gridAgents;
    for (const AgentModel &agent : shown) {
        // Only the first match becomes the large card; a further entry with the same id would go
        // into the grid like any other.
        if (!flagship && agent.agentId == QLatin1String(kFlagshipId))
            flagship = agent;
        else
            gridAgents.append(agent);
    }
    if (flagship) {
        const AgentModel parentAgent = *flagship;
        std::function<void()> references;
        // Without a library the function stays empty, and the card is handed that empty function
        // as its references action.
        if (hasLibrary(parentAgent))
            references = [self, parentAgent] {
                if (self)
                    zq::runDetached(SpecialistLinks::openResearchLibrary(self, parentAgent));
            };
        m_flagship = new VavezedazeFlagshipCard(
            parentAgent,
            [self, parentAgent](const SubAgentModel &sub) {
                if (self)
                    self->openVavezedazeSubAgent(parentAgent, sub);
            },
            references, ZarqelinCatalogRepository::exactMetadata(m_figures, QString::fromLatin1(kFlagshipId)));
        column->addWidget(new ZQReveal(0, std::nullopt, m_flagship));
        column->addSpacing(AssistantGridLayout::kGap);
    }

    auto *gridHost = new QWidget;
    gridHost->setObjectName(QStringLiteral("assistantGrid"));
    m_grid = new AssistantGridLayout(gridHost);
    // Without a known first-screen height every card is built in this call; with one, only about
    // as many as the first screen can show.
    const int atOnce = m_firstScreenHeight > 0
        ? cardsBuiltAtOnce(m_firstScreenHeight, !m_field, flagship.has_value(), int(gridAgents.size()))
        : int(gridAgents.size());
    for (int i = 0; i < atOnce; ++i)
        addCard(gridAgents.at(i));
    m_laterCards = gridAgents.mid(atOnce);
    // The page is the timer's context object, so the call is dropped if the page is destroyed
    // before the next turn.
    if (!m_laterCards.isEmpty())
        QTimer::singleShot(0, this, [this] { buildLaterCards(); });
    column->addWidget(gridHost);
    column->addStretch(1);
    scroll->setWidget(new CentredColumn(inner, kMaxContentWidth));
    return scroll;
}

// Lower bounds of what lies above the grid and of a row of cards, each with
// the gap below it: the header with the corpus switch and the field chips
// measures 235 (116 without them), the flagship card 355, a row of cards 153
// (a title on two lines makes them taller, a narrow window too). Too many
// cards at once rather than too few.
int SpecialistListScreen::cardsBuiltAtOnce(int firstScreenHeight, bool switches, bool flagship, int cards)
{
    constexpr int kHeaderAtLeast = 220;
    constexpr int kBareHeaderAtLeast = 100;
    constexpr int kFlagshipAtLeast = 330;
    constexpr int kRowAtLeast = 140;
    constexpr int kMostColumns = 3;
    // With height 800, switches and flagship the grid starts at 220 + 330 = 550, leaving 250
    // below. Rounded up that is 2 rows of 140, so 6 cards at most, or fewer if the list is
    // shorter.
    const int gridTop = (switches ? kHeaderAtLeast : kBareHeaderAtLeast) + (flagship ? kFlagshipAtLeast : 0);
    const int below = std::max(0, firstScreenHeight - gridTop);
    // At least one row is built even when the grid starts below the first screen: height 500 with
    // the same parts leaves 0, which still gives 1 row and up to 3 cards.
    const int rows = std::max(1, (below + kRowAtLeast - 1) / kRowAtLeast);
    return std::min(cards, rows * kMostColumns);
}

// Appends one card to the current grid, both from buildList() and from the later turns. The
// callbacks hold their own copy of the assistant, so they stay valid when m_agents is replaced by
// a new load.
void SpecialistListScreen::addCard(const AgentModel &agent)
{
    QPointer<SpecialistListScreen> self(this);
    std::function<void()> references;
    if (hasLibrary(agent))
        references = [self, agent] {
            if (self)
                zq::runDetached(SpecialistLinks::openResearchLibrary(self, agent));
        };
    auto *card = new AssistantGridCard(
        agent,
        [self, agent] {
            if (self)
                self->openAgent(agent);
        },
        references);
    // Taken before the card is appended, so it is the card's place in the grid. Cards of later
    // turns carry the numbering on, and the flagship is not counted.
    const int position = int(m_cards.size());
    m_cards << card;
    m_grid->addWidget(new ZQReveal(AssistantGridLayout::revealIndexFor(position), std::nullopt, card));
}

// A turn's share of the cards left for later. They are the current grid's
// own (a body built again replaces them), so a call planned for a grid since
// replaced only does the new grid's work a little early.
void SpecialistListScreen::buildLaterCards()
{
    // Catches a call whose work is gone: the body may now be a skeleton or empty panel without a
    // grid, or other calls may have used up the cards.
    if (!m_grid || m_laterCards.isEmpty())
        return;
    QWidget *gridHost = m_grid->parentWidget();
    const int first = int(m_cards.size());
    const QList<AgentModel> now = m_laterCards.mid(0, kLaterCardsPerTurn);
    // The portion above is a copy of its own, so removing it from the waiting list leaves the loop
    // below intact. The last portion may be smaller than the others.
    m_laterCards.remove(0, now.size());
    for (const AgentModel &agent : now)
        addCard(agent);
    // Shown and laid out in this turn, as the page's first cards were.
    if (gridHost->isVisible()) {
        // Starts at the first new card and shows the parent that wraps it, since a child added to
        // a visible widget is not yet visible itself. Under a hidden host this is left out, as the
        // children appear together with it.
        for (int i = first; i < m_cards.size(); ++i)
            m_cards.at(i)->parentWidget()->show();
        showSettled(gridHost);
    }
    // Each turn plans just one successor, which lets input and painting run between portions.
    if (!m_laterCards.isEmpty()) {
        QTimer::singleShot(0, this, [this] { buildLaterCards(); });
        return;
    }
    // Sent once the last waiting card is in place. A list that was built whole in buildList() does
    // not send it, so a listener cannot count on it for short lists.
    emit cardsBuilt();
}

QWidget *SpecialistListScreen::buildEmptyState()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("assistantsEmpty"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(32, 32, 32, 48);
    column->setSpacing(0);
    // One part of the spare height goes above and two below, which places the message higher than
    // the middle.
    column->addStretch(1);
    auto *icon = new ZQIconView(QStringLiteral("search_off_rounded"), 40, {}, panel);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    auto *text = new ZQText(Loc::tr(QStringLiteral("noAssistantsFound")),
                            [panel] { return ZQTypography::body(ZQColors::secondaryText(AppTheme::isDarkAt(panel))); });
    text->setObjectName(QStringLiteral("noAssistantsFound"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(new CentredColumn(text, 420, panel));
    column->addStretch(2);
    // The panel needs its own watch: a language change leaves the signature at "empty", so
    // refresh() does not build this text again. Tying the watch to the text lets it end with the
    // widget.
    Loc::watch(text, [text] { text->setText(Loc::tr(QStringLiteral("noAssistantsFound"))); });
    return panel;
}
