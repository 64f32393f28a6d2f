#include "screens/main_shell_screen.h"

#include "base/detached.h"
#include "core/app_config.h"
#include "core/app_copy.h"
#include "core/back_input.h"
#include "core/desktop_shortcuts.h"
#include "core/loc.h"
#include "core/navigator.h"
#include "core/motion/reduce_motion.h"
#include "core/design/app_theme.h"
#include "core/design/native_fonts.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_navigation.h"
#include "core/design/zq_text.h"
#include "screens/ai_trouble_screen.h"
#include "screens/bookmark_screen.h"
#include "screens/dashboard_screen.h"
#include "screens/profile_screen.h"
#include "screens/specialist_list_screen.h"
#include "platform/page_controller.h"
#include "services/agent_session_manager.h"
#include "services/agent_session_tab.h"
#include "services/telemetry_service.h"
#include "widgets/app_snack_bar.h"
#include "widgets/motion/settled_layout.h"
#include "widgets/room/agent_multi_tab_room.h"
#include "screens/specialist_links.h"
#include "widgets/zarqelin_mark.h"
#include "widgets/zq_active_fade.h"

#include <QDebug>
#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Holds the shell and the room on top of each other, both filling it.
class StackHost : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (QObject *child : children()) {
            if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
                w->setGeometry(rect());
        }
    }
};

// The line between the rail and the pages.
class RailDivider : public QWidget {
public:
    explicit RailDivider(QWidget *parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::at(this).divider.color);
    }
};

std::vector<ZQDestination> destinations()
{
    return {
        {QStringLiteral("home_outlined"), QStringLiteral("home_rounded"), Loc::tr(QStringLiteral("navHome"))},
        {QStringLiteral("auto_awesome_outlined"), QStringLiteral("auto_awesome_rounded"), AppCopy::navStudies()},
        {QStringLiteral("edit_note_outlined"), QStringLiteral("edit_note_rounded"), AppCopy::navSaved()},
        {QStringLiteral("settings_outlined"), QStringLiteral("settings_rounded"), AppCopy::navSettings()},
    };
}

// The shell whose room shows the assistant tabs now.
MainShellScreen *g_roomHolder = nullptr;

} // namespace

MainShellScreen::MainShellScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainShellScreen"));

    m_stackHost = new StackHost;
    m_shell = new QWidget(m_stackHost);
    m_shell->setObjectName(QStringLiteral("MainShellBody"));

    auto *column = new QVBoxLayout(m_shell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_shellRow = new QHBoxLayout;
    m_shellRow->setContentsMargins(0, 0, 0, 0);
    m_shellRow->setSpacing(0);
    column->addLayout(m_shellRow, 1);

    m_rail = new ZQNavigationRail(m_shell);
    m_railLeading = new QWidget;
    auto *leading = new QHBoxLayout(m_railLeading);
    leading->setContentsMargins(16, 12, 16, 12);
    leading->setSpacing(8);
    auto *markBox = new QWidget(m_railLeading);
    markBox->setFixedSize(kMarkBox, kMarkBox);
    auto *markLayout = new QVBoxLayout(markBox);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->addWidget(new ZarqelinMark(kMarkSize, std::nullopt, markBox), 0, Qt::AlignCenter);
    leading->addWidget(markBox);
    auto *name = new ZQText(QString::fromLatin1(kProductName), [this] {
        return NativeFonts::outfit(ZQColors::ink(AppTheme::isDarkAt(this)), 20, 700);
    }, m_railLeading);
    name->setWrap(false);
    name->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_productName = name;
    leading->addWidget(name, 1);
    m_rail->setLeading(m_railLeading);
    m_shellRow->addWidget(m_rail);
    m_railDivider = new RailDivider(m_shell);
    m_shellRow->addWidget(m_railDivider);

    m_pageHost = new QWidget(m_shell);
    m_pageLayout = new QVBoxLayout(m_pageHost);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    m_shellRow->addWidget(m_pageHost, 1);

    m_bar = new ZQNavigationBar(m_shell);
    column->addWidget(m_bar);

    connect(m_rail, &ZQNavigationBase::destinationSelected, this, &MainShellScreen::destinationTapped);
    connect(m_bar, &ZQNavigationBase::destinationSelected, this, &MainShellScreen::destinationTapped);

    // One room for the life of the shell, above the pages. A shell built
    // while an older one still exists (signing in again from the reconnect
    // panel) takes the tabs' web views over: the older room goes first, so
    // its views hand the pages back before this room adopts them.
    if (g_roomHolder && g_roomHolder != this)
        g_roomHolder->releaseRoom();
    g_roomHolder = this;
    m_room = new AgentMultiTabRoom(m_stackHost);

    DesktopShortcuts::Callbacks callbacks;
    callbacks.onFind = [this] { onFind(); };
    callbacks.onCloseTab = [this] { onCloseTab(); };
    callbacks.onNewTab = [this] { showPage(Assistants); };
    callbacks.onSettings = [this] { showPage(Settings); };
    callbacks.onRefresh = [] {}; // taken, so no page reloads itself
    callbacks.onEscape = [this] { onEscape(); };
    m_shortcuts = new DesktopShortcuts(m_stackHost, callbacks, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shortcuts);

    connect(&AgentSessionManager::instance(), &ChangeNotifier::changed, this, &MainShellScreen::applyRoom);
    connect(&AppConfig::localeNotifier(), &ChangeNotifier::changed, this, &MainShellScreen::retranslate);

    retranslate();
    buildPage();
    applyLayout();
    applyRoom();
}

MainShellScreen::~MainShellScreen()
{
    if (g_roomHolder == this)
        g_roomHolder = nullptr;
}

AgentMultiTabRoom *MainShellScreen::room() const { return m_room.data(); }

void MainShellScreen::releaseRoom()
{
    delete m_room.data();
}

MainShellScreen *MainShellScreen::of(const QWidget *view)
{
    for (QWidget *w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *shell = qobject_cast<MainShellScreen *>(w))
            return shell;
    }
    return nullptr;
}

QString MainShellScreen::assistantsPageKey(const std::optional<QString> &fieldId, const std::optional<CorpusKind> &kind)
{
    const QString null = QStringLiteral("null");
    return fieldId.value_or(null) + QLatin1Char('_') + (kind ? corpusKindName(*kind) : null);
}

QString MainShellScreen::assistantsPageKey() const { return assistantsPageKey(m_fieldId, m_kind); }

std::optional<FieldModel> MainShellScreen::fieldFor(const std::optional<QString> &fieldId)
{
    if (!fieldId)
        return std::nullopt;
    if (std::optional<FieldModel> field = FieldModel::byId(*fieldId))
        return field;
    return FieldModel::builtIn().front();
}

bool MainShellScreen::usesRail() const { return width() >= kRailMinWidth; }

bool MainShellScreen::railExtended() const { return width() >= kExtendedRailMinWidth; }

void MainShellScreen::onTabSelected(int index, std::optional<QString> fieldId, std::optional<CorpusKind> kind)
{
    if (index < 0 || index >= kTabCount)
        return;
    AppSnackBar::clear(this);
    const int previous = m_currentIndex;
    const QString previousKey = assistantsPageKey();
    m_currentIndex = index;
    m_fieldId = std::move(fieldId);
    m_kind = kind;
    m_rail->setCurrentIndex(index);
    m_bar->setCurrentIndex(index);
    if (previous != index || (index == Assistants && previousKey != assistantsPageKey()) || !m_page)
        buildPage();
}

void MainShellScreen::showPage(int index)
{
    AgentSessionManager::instance().closeRoom();
    dropFocus();
    onTabSelected(index);
}

// The focus goes back to the shell's own scope, so the shortcuts keep working.
void MainShellScreen::dropFocus()
{
    m_shortcuts->setFocus(Qt::OtherFocusReason);
}

void MainShellScreen::onFind()
{
    showPage(Home);
    // The search field exists once the page has been laid out.
    QTimer::singleShot(0, this, [this] {
        auto *home = qobject_cast<DashboardScreen *>(m_page.data());
        if (!home || m_currentIndex != Home)
            return;
        if (home->searchFocusTarget()) {
            home->focusSearch();
            return;
        }
        // A fresh page builds its search field once its first load is in.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(home, &DashboardScreen::rebuilt, this, [this, home, once] {
            if (!home->searchFocusTarget())
                return;
            disconnect(*once);
            if (m_page == home)
                home->focusSearch();
        });
    });
}

void MainShellScreen::onCloseTab()
{
    AgentSessionManager &sessions = AgentSessionManager::instance();
    if (sessions.roomOpen())
        sessions.closeTab(sessions.activeIndex());
}

void MainShellScreen::onEscape()
{
    AgentSessionManager &sessions = AgentSessionManager::instance();
    if (sessions.roomOpen())
        sessions.closeRoom();
    dropFocus();
}

bool MainShellScreen::canPopRoute() const
{
    return !AgentSessionManager::instance().roomOpen() && m_currentIndex == Home;
}

void MainShellScreen::handleBack()
{
    if (canPopRoute()) {
        if (Navigator *nav = Navigator::of(this); nav && nav->canPop() && nav->currentPage() == this)
            nav->pop();
        return;
    }
    AgentSessionManager &sessions = AgentSessionManager::instance();
    if (sessions.roomOpen()) {
        // The notebook page's own history first, then the room.
        const std::shared_ptr<AgentSessionTab> tab = sessions.activeTab();
        PageController *controller = tab ? tab->controller.data() : nullptr;
        bool wentBack = false;
        try {
            if (controller && controller->canGoBack()) {
                controller->back();
                wentBack = true;
            }
        } catch (...) {
            qDebug().noquote() << "[MainShell] Going back in the notebook page failed";
        }
        if (wentBack)
            return;
        AppSnackBar::clear(this);
        sessions.closeRoom();
        return;
    }
    if (m_currentIndex != Home) {
        AppSnackBar::clear(this);
        onTabSelected(Home);
    }
}

void MainShellScreen::keyPressEvent(QKeyEvent *event)
{
    // The system back key (the mouse's back button arrives as one) and
    // Alt+Left; Escape is the shortcut's.
    if (event->key() != Qt::Key_Escape && BackInput::isBackKey(*event)) {
        event->accept();
        handleBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainShellScreen::destinationTapped(int index)
{
    onTabSelected(index);
}

// Only the current page exists: leaving a tab drops its page, coming back
// builds it anew.
void MainShellScreen::buildPage()
{
    if (m_fade) {
        // The old page may be inside the call that switched tabs.
        m_fade->hide();
        m_fade->deleteLater();
        m_fade = nullptr;
    }
    QWidget *page = nullptr;
    switch (m_currentIndex) {
    case Home: {
        auto *home = new DashboardScreen([this](int tab, const QString &fieldId) {
            onTabSelected(tab, fieldId.isEmpty() ? std::nullopt : std::optional<QString>(fieldId));
        });
        connect(home, &DashboardScreen::comingSoonRequested, this, [home](const AgentModel &agent) {
            zq::runDetached(SpecialistLinks::showComingSoon(home, agent));
        });
        page = home;
        break;
    }
    case Assistants: {
        // The page fades in from fully transparent: cards below its first
        // screen come in the next turn, unseen. Shown at once (motion
        // reduced), it is built whole.
        auto *list = new SpecialistListScreen(fieldFor(m_fieldId), nullptr,
                                              platformReducesMotion() ? 0 : m_pageHost->height());
        if (m_kind)
            list->selectCorpus(*m_kind);
        page = list;
        break;
    }
    case Saved:
        page = new BookmarkScreen;
        break;
    case Settings: {
        auto *settings = new ProfileScreen;
        connect(settings, &ProfileScreen::aiHelpRequested, this, [this] {
            if (Navigator *nav = Navigator::of(this))
                nav->pushPage(new AiTroubleScreen, QStringLiteral("AiTroubleScreen"));
        });
        page = settings;
        break;
    }
    }
    m_page = page;
    m_fade = new ZQActiveFade(false, page, m_pageHost);
    m_pageLayout->addWidget(m_fade);
    m_fade->setActive(true);
    // Shown and laid out in this turn, so the fade's first picture of the
    // page is the one it draws until it ends.
    if (isVisible())
        showSettled(m_fade);
}

void MainShellScreen::applyLayout()
{
    const bool rail = usesRail();
    m_rail->setVisible(rail);
    m_railDivider->setVisible(rail);
    m_bar->setVisible(!rail);
    m_rail->setExtended(railExtended());
    m_productName->setVisible(railExtended());
}

void MainShellScreen::applyRoom()
{
    const bool open = AgentSessionManager::instance().roomOpen() && m_room;
    // Nothing under the open room takes the keyboard focus.
    m_shell->setEnabled(!open);
    if (!m_room)
        return;
    m_room->setVisible(open);
    if (open)
        m_room->raise();
    // The focus that the disabled pages lost (the control that opened the
    // room) goes back to the shortcuts' scope, so keys keep reaching them.
    QWidget *focused = QApplication::focusWidget();
    if (isVisible() && (!focused || m_shell->isAncestorOf(focused) || focused == window()))
        dropFocus();
}

void MainShellScreen::retranslate()
{
    m_rail->setDestinations(destinations());
    m_bar->setDestinations(destinations());
    m_rail->setCurrentIndex(m_currentIndex);
    m_bar->setCurrentIndex(m_currentIndex);
}

void MainShellScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void MainShellScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::at(this).scaffoldBackground);
}
