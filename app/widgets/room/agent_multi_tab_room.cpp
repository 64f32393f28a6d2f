/*
 * Draws a room of study tabs and keeps it matched to AgentSessionManager, which holds the tabs and
 * says which one is active. Clicks on the strip or the back button only ask the manager for a
 * change; its changed signal then runs sync, which adds, drops and switches web views and
 * refreshes the bar and strip. The options menu starts coroutines that work on one tab's page
 * through its PageBridge. The room or the tab can go away while these wait, so the room is held in
 * a QPointer and tested again before use.
 */
#include "widgets/room/agent_multi_tab_room.h"

#include "core/app_copy.h"
#include "base/async.h"
#include "core/conversation_font_scale.h"
#include "core/design/app_theme.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_runs.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/preferences.h"
#include "core/text_keys.h"
#include "models/copied_answer_bookmark.h"
#include "platform/preferences_store.h"
#include "services/telemetry_service.h"
#include "services/agent_session_manager.h"
#include "services/bookmark_service.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_snack_bar.h"
#include "widgets/round_icon_button.h"
#include "widgets/haptics.h"
#include "widgets/room/page_bridge.h"
#include "widgets/room/page_scripts.h"
#include "widgets/room/room_sheets.h"
#include "widgets/room/single_agent_tab_web_view.h"
#include "widgets/zq_popup_menu_item.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One set of hooks serves all rooms in the process. An unset hook makes its action do nothing,
// since openReferences and showTroubleHelp test it before the call; resetForTests goes back to
// that state.
AgentMultiTabRoom::Hooks g_hooks;

QString closeTabLabel()
{
    const QString lang = Loc::language();
    if (lang == QLatin1String("ar"))
        return QStringLiteral("إغلاق تبويب ");
    if (lang == QLatin1String("en"))
        return QStringLiteral("Close tab ");
    return QStringLiteral("Tutup tab ");
}

// The select area of a tab strip entry: a chat bubble and the title.
class TabSelectArea : public QAbstractButton {
public:
    TabSelectArea(const QString &title, bool active, QWidget *parent) : QAbstractButton(parent), m_active(active)
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
    }
    QFont titleFont() const
    {
        QFont f = ZQTypography::captionMedium().font();
        f.setPixelSize(12);
        f.setWeight(m_active ? QFont::DemiBold : QFont::Normal);
        return f;
    }
    QSize sizeHint() const override
    {
        // Outer gap 10, icon 13, gap 6, the title, and 4 px to spare: a title 50 px wide gives 83.
        // paintEvent places things with the same numbers, so a change here has to be made there
        // too.
        return QSize(10 + 13 + 6 + QFontMetrics(titleFont()).horizontalAdvance(text()) + 4, 32);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppTheme::isDarkAt(this);
        const QColor ink = m_active ? ZQColors::ink(dark) : ZQColors::secondaryText(dark);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Icon and label swap sides in a right-to-left layout. At width 83 the icon starts at 10
        // and the label at 29 when left to right; mirrored, the icon starts at 60 and the label
        // fills 0 to 54. Either way the label box is 54 px wide.
        const QRectF icon(rtl ? width() - 10 - 13 : 10, (height() - 13) / 2.0, 13, 13);
        ZQIcon::paint(&p, icon, QStringLiteral("chat_bubble_outline"), ink, layoutDirection());
        p.setFont(titleFont());
        p.setPen(ink);
        const QRect label = rtl ? QRect(0, 0, width() - 10 - 13 - 6, height()) : QRect(10 + 13 + 6, 0, width() - 29, height());
        // The title reads in the interface's direction, whatever script it starts with.
        QTextOption option(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(QRectF(label), text(), option);
        setProperty(ZQTextRuns::kProperty, QVariantList{ZQTextRuns::run(QRectF(label), ink, titleFont())});
    }

private:
    bool m_active;
};

// The 32 px × of a tab strip entry.
class TabCloseButton : public QAbstractButton {
public:
    explicit TabCloseButton(QWidget *parent) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }
    QSize sizeHint() const override { return QSize(32, 32); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ZQColors::surfaceSubtle(dark));
            p.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
        }
        ZQIcon::paint(&p, QRectF((width() - 15) / 2.0, (height() - 15) / 2.0, 15, 15), QStringLiteral("close_rounded"),
                      ZQColors::secondaryText(dark));
    }
};

// One entry of the tab strip; the active one is outlined on the card colour.
class TabStripEntry : public QWidget {
public:
    TabStripEntry(bool active, QWidget *parent) : QWidget(parent), m_active(active) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_active)
            return;
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ZQColors::border(dark), 1));
        p.setBrush(ZQColors::raised(dark));
        // The half-pixel inset keeps the 1 px pen inside the widget; on the bare rect half of the
        // outline would fall outside and be cut off. An inactive entry draws nothing and shows the
        // strip behind it.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    bool m_active;
};

// The room's background and the app bar's bottom rule.
class RoomAppBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.fillRect(rect(), ZQColors::page(dark));
        p.setPen(QPen(ZQColors::borderSubtle(dark), 1));
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
};

QWidget *menuEntry(const QString &icon, const QString &label, std::optional<QColor> color, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 20, 0);
    layout->setSpacing(12);
    layout->addWidget(new ZQIconView(icon, 18, color, row));
    auto *text = new ZQText(label, [color] { return ZQTypography::bodyMedium(color.value_or(QColor())); }, row);
    if (!color)
        text->setStyle([] { return ZQTypography::bodyMedium(); });
    else
        text->setColor(color);
    text->setWrap(false);
    layout->addWidget(text, 1);
    return row;
}

} // namespace

void AgentMultiTabRoom::setHooks(Hooks hooks) { g_hooks = std::move(hooks); }

void AgentMultiTabRoom::resetForTests() { g_hooks = Hooks(); }

AgentMultiTabRoom::AgentMultiTabRoom(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("agentMultiTabRoom"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The room's parts hang on m_content rather than on the room, so sync can hide them together
    // when no tab is active without hiding the room widget itself.
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_appBar = new RoomAppBar(m_content);
    m_appBar->setObjectName(QStringLiteral("roomAppBar"));
    auto *barColumn = new QVBoxLayout(m_appBar);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->setSpacing(0);
    auto *barRowHost = new QWidget(m_appBar);
    barRowHost->setFixedHeight(kAppBarHeight);
    auto *bar = new QHBoxLayout(barRowHost);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(4);
    m_back = new RoundIconButton(QStringLiteral("arrow_back_rounded"), Loc::tr(TextKeys::backToHomeTooltip), barRowHost);
    m_back->setObjectName(QStringLiteral("roomBack"));
    m_title = new ZQText(QString(), [] { return ZQTypography::bodyMedium().withSize(16).withWeight(700); }, barRowHost);
    m_title->setObjectName(QStringLiteral("roomTitle"));
    m_title->setWrap(false);
    m_title->setMaxLines(1);
    m_title->setMinimumWidth(40);
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_references = new RoundIconButton(QStringLiteral("menu_book_outlined"), AppCopy::referenceBooks(), barRowHost);
    m_references->setObjectName(QStringLiteral("roomReferences"));
    m_options = new RoundIconButton(QStringLiteral("more_vert_rounded"), AppCopy::studyOptions(), barRowHost);
    m_options->setObjectName(QStringLiteral("roomStudyOptions"));
    bar->addWidget(m_back);
    bar->addSpacing(4);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_references);
    bar->addWidget(m_options);
    barColumn->addWidget(barRowHost);

    m_stripArea = new QScrollArea(m_appBar);
    m_stripArea->setObjectName(QStringLiteral("roomTabStripArea"));
    m_stripArea->setFixedHeight(kTabStripHeight);
    m_stripArea->setFrameShape(QFrame::NoFrame);
    m_stripArea->setWidgetResizable(true);
    m_stripArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A thin bar appears only when the tabs run past the width.
    m_stripArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_stripArea->setStyleSheet(QStringLiteral("QScrollArea, QWidget#qt_scrollarea_viewport, QWidget#roomTabStrip "
                                              "{ background: transparent; } "
                                              "QScrollBar:horizontal { height: 4px; background: transparent; } "
                                              "QScrollBar::handle:horizontal { background: rgba(128,128,128,110); "
                                              "border-radius: 2px; min-width: 24px; } "
                                              "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal "
                                              "{ width: 0px; }"));
    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("roomTabStrip"));
    m_strip->setAttribute(Qt::WA_TranslucentBackground);
    m_stripArea->setWidget(m_strip);
    m_stripArea->viewport()->setAutoFillBackground(false);
    barColumn->addWidget(m_stripArea);
    column->addWidget(m_appBar);

    m_stack = new QStackedWidget(m_content);
    m_stack->setObjectName(QStringLiteral("study-webviews"));
    column->addWidget(m_stack, 1);

    connect(m_back, &QAbstractButton::clicked, this, [this] {
        AppSnackBar::clear(this);
        AgentSessionManager::instance().closeRoom();
    });
    connect(m_references, &QAbstractButton::clicked, this, [this] {
        if (const TabPtr tab = AgentSessionManager::instance().activeTab())
            openReferences(tab);
    });
    connect(m_options, &QAbstractButton::clicked, this, [this] { openStudyOptions(); });
    connect(&AgentSessionManager::instance(), &ChangeNotifier::changed, this, &AgentMultiTabRoom::sync);
    // sync uses the widgets made above, so it runs last. This first call covers tabs that were
    // already open; later changes in the manager arrive through the connection.
    sync();
}

AgentMultiTabRoom::~AgentMultiTabRoom()
{
    if (m_menu)
        m_menu->close();
}

ZQPopupMenu *AgentMultiTabRoom::optionsMenu() const { return m_menu.data(); }

SingleAgentTabWebView *AgentMultiTabRoom::viewFor(int tabId) const { return m_views.value(tabId, nullptr); }

SingleAgentTabWebView *AgentMultiTabRoom::activeView() const
{
    const TabPtr tab = AgentSessionManager::instance().activeTab();
    return tab ? viewFor(tab->id) : nullptr;
}

// Brings the views in line with the manager's tabs in steps whose order matters: views of closed
// tabs leave first, missing ones are then created, and only after that is the active view made
// current, since it may have been created in this same pass. Running it again with nothing changed
// creates and removes no view.
void AgentMultiTabRoom::sync()
{
    const AgentSessionManager &manager = AgentSessionManager::instance();
    const QList<TabPtr> tabs = manager.tabs();
    const TabPtr active = manager.activeTab();

    // Views whose tab closed go; the others stay exactly as they are.
    QSet<int> open;
    for (const TabPtr &tab : tabs)
        open.insert(tab->id);
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (!open.contains(it.key())) {
            SingleAgentTabWebView *view = it.value();
            m_stack->removeWidget(view);
            view->deleteLater();
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
    for (const TabPtr &tab : tabs) {
        SingleAgentTabWebView *view = m_views.value(tab->id, nullptr);
        if (!view) {
            view = new SingleAgentTabWebView(tab, tab == active, m_stack);
            view->setObjectName(SingleAgentTabWebView::viewKey(*tab));
            m_stack->addWidget(view);
            m_views.insert(tab->id, view);
            connect(view, &SingleAgentTabWebView::menuDismissRequested, this, [this] {
                if (m_menu)
                    m_menu->close();
            });
        } else if (view->tab() != tab) {
            view->setTab(tab);
        }
        view->setActive(tab == active);
    }
    m_content->setVisible(active && !tabs.isEmpty());
    if (active) {
        if (SingleAgentTabWebView *view = viewFor(active->id))
            m_stack->setCurrentWidget(view);
    }
    rebuildAppBar();
    rebuildTabStrip();
}

void AgentMultiTabRoom::rebuildAppBar()
{
    const TabPtr active = AgentSessionManager::instance().activeTab();
    m_title->setText(active ? active->agent.title() : QString());
    m_back->setTooltipText(Loc::tr(TextKeys::backToHomeTooltip));
    m_references->setTooltipText(AppCopy::referenceBooks());
    m_options->setTooltipText(AppCopy::studyOptions());
}

void AgentMultiTabRoom::rebuildTabStrip()
{
    const AgentSessionManager &manager = AgentSessionManager::instance();
    const QList<TabPtr> tabs = manager.tabs();
    m_stripArea->setVisible(tabs.size() >= 2);
    // Rebuilt only when what it shows changed: a click must not delete the
    // button that is being clicked.
    QString key = Loc::language() + QString::number(manager.activeIndex());
    for (const TabPtr &tab : tabs)
        key += QLatin1Char('|') + QString::number(tab->id) + QLatin1Char(':') + tab->agent.title();
    if (key == m_stripKey)
        return;
    m_stripKey = key;
    // takeWidget comes first because QScrollArea::setWidget at once deletes the widget it still
    // holds. A click on a tab can lead here through selectTab and sync, with the clicked button
    // inside the old strip, so that strip may only be deleted later.
    QWidget *old = m_stripArea->takeWidget();
    if (old)
        old->deleteLater();
    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("roomTabStrip"));
    auto *row = new QHBoxLayout(m_strip);
    row->setContentsMargins(12, 3, 12, 3);
    row->setSpacing(6);
    for (int i = 0; i < tabs.size(); ++i) {
        const bool isActive = i == manager.activeIndex();
        auto *entry = new TabStripEntry(isActive, m_strip);
        entry->setObjectName(QStringLiteral("roomTab_%1").arg(tabs[i]->id));
        auto *layout = new QHBoxLayout(entry);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        const QString title = tabs[i]->agent.title();
        auto *select = new TabSelectArea(title, isActive, entry);
        select->setObjectName(QStringLiteral("selectTab"));
        auto *close = new TabCloseButton(entry);
        close->setObjectName(QStringLiteral("closeTab"));
        close->setAccessibleName(closeTabLabel() + title);
        close->setToolTip(closeTabLabel() + title);
        layout->addWidget(select);
        layout->addWidget(close);
        const int tabId = tabs[i]->id;
        // The index is looked up at the tap: tabs before it may have closed.
        auto indexOf = [tabId] {
            const QList<TabPtr> now = AgentSessionManager::instance().tabs();
            for (int j = 0; j < now.size(); ++j)
                if (now[j]->id == tabId)
                    return j;
            return -1;
        };
        // With tabs 3, 7 and 9 and the first closed since, the button for 9 finds index 1 instead
        // of the 2 it was built at; a tab already gone gives -1 and the click changes nothing.
        connect(select, &QAbstractButton::clicked, this, [this, indexOf] {
            AppSnackBar::clear(this);
            if (const int j = indexOf(); j >= 0)
                AgentSessionManager::instance().selectTab(j);
        });
        connect(close, &QAbstractButton::clicked, this, [this, indexOf] {
            AppSnackBar::clear(this);
            if (const int j = indexOf(); j >= 0)
                AgentSessionManager::instance().closeTab(j);
        });
        row->addWidget(entry, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    m_stripArea->setWidget(m_strip);
    // The active entry is scrolled into view once the strip has its size.
    if (QWidget *active = m_strip->findChild<QWidget *>(
            QStringLiteral("roomTab_%1").arg(manager.activeTab() ? manager.activeTab()->id : -1))) {
        // Another rebuild may delete this strip before the timer fires, so the lambda holds
        // guarded pointers and tests both.
        QPointer<QScrollArea> area = m_stripArea;
        QPointer<QWidget> entry = active;
        QTimer::singleShot(0, this, [area, entry] {
            if (area && entry)
                area->ensureWidgetVisible(entry, 12, 0);
        });
    }
}

void AgentMultiTabRoom::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        // The key holds no layout direction, so after a change of direction alone it would compare
        // equal and rebuildTabStrip would return early. Clearing it forces new entries.
        m_stripKey.clear();
        rebuildAppBar();
        rebuildTabStrip();
    }
}

// ---- study options

QCoro::Task<void> AgentMultiTabRoom::openStudyOptions()
{
    // The tab is taken once and kept in the coroutine, so the action chosen later applies to the
    // tab the menu was opened for, even if another has become active meanwhile. A second call
    // while m_menu is set returns at once.
    const TabPtr tab = AgentSessionManager::instance().activeTab();
    if (!tab || m_menu)
        co_return;
    QPointer<AgentMultiTabRoom> self(this);
    // The flag is written before refresh, so a refresh that reads it sees the new state.
    // closeMenuInPage keeps the same order when it takes the state back.
    tab->menuOpen = true;
    SingleAgentTabWebView *view = viewFor(tab->id);
    if (view) {
        view->refresh();
        if (PageBridge *bridge = view->bridge())
            bridge->setMenuOpen(true);
    }
    const bool dark = AppTheme::isDarkAt(this);
    auto *menu = new ZQPopupMenu(this);
    menu->setObjectName(QStringLiteral("studyOptionsMenu"));
    menu->setLayoutDirection(layoutDirection());
    const QColor danger = ZQColors::error(dark);
    // What works on the page's answers waits for the notebook: another page
    // must not choose the clipboard, the saved note or the answer language.
    const PageBridge *pageBridge = view ? view->bridge() : nullptr;
    // Taken once, while the menu is built: an entry does not become enabled if the page reaches
    // the notebook while the menu is open. Without a view or bridge the three page actions are
    // disabled, while help and font size stay available.
    const bool onNotebook = pageBridge && pageBridge->onNotebookPage();
    menu->addItem(QStringLiteral("language"), menuEntry(QStringLiteral("language_rounded"), Loc::tr(TextKeys::outputLanguage), {}, menu))
        ->setEnabled(onNotebook);
    menu->addItem(QStringLiteral("delete_chat"), menuEntry(QStringLiteral("delete_outline"), Loc::tr(TextKeys::clearChatHistory), danger, menu))
        ->setEnabled(onNotebook);
    menu->addItem(QStringLiteral("conversation"), menuEntry(QStringLiteral("content_copy_rounded"), AppCopy::copyConversationAction(), {}, menu))
        ->setEnabled(onNotebook);
    menu->addItem(QStringLiteral("help"), menuEntry(QStringLiteral("help_outline"), Loc::tr(TextKeys::aiHelpTitle), {}, menu));
    menu->addItem(QStringLiteral("font"), menuEntry(QStringLiteral("text_fields_rounded"), Loc::tr(TextKeys::fontSizeLabel), {}, menu));
    m_menu = menu;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPoint anchor = m_options->mapToGlobal(rtl ? QPoint(0, m_options->height()) : QPoint(m_options->width(), m_options->height()));
    // The menu hangs from the button's lower edge, lined up with its outer corner. Left to right,
    // a corner at x 1000 and a menu 220 px wide give a start of 780; right to left, the menu
    // starts at the button's left corner.
    const QPoint at = rtl ? anchor : anchor - QPoint(menu->sizeHint().width(), 0);
    const QVariant chosen = co_await menu->open(at);
    if (!self)
        co_return;
    menu->deleteLater();
    // The page leaves its menu state before the chosen action starts, since some actions work on
    // that same page. They are not awaited: a QCoro task starts at once and goes on after its Task
    // object is dropped. A value that matches no branch, such as an empty one, starts nothing.
    closeMenuInPage(tab);
    const QString value = chosen.toString();
    if (value == QLatin1String("language"))
        showOutputLanguage(tab);
    else if (value == QLatin1String("delete_chat"))
        confirmDeleteChatHistory(tab);
    else if (value == QLatin1String("conversation"))
        copyConversation(tab);
    else if (value == QLatin1String("help"))
        showTroubleHelp(tab);
    else if (value == QLatin1String("font"))
        showFontScaleDialog(tab);
}

// The view is looked up again by id because the tab may have closed while the menu was open; in
// that case only the flag on the tab object, which the caller still holds, is changed.
void AgentMultiTabRoom::closeMenuInPage(const TabPtr &tab)
{
    tab->menuOpen = false;
    if (SingleAgentTabWebView *view = viewFor(tab->id)) {
        view->refresh();
        if (PageBridge *bridge = view->bridge())
            bridge->setMenuOpen(false);
    }
}

void AgentMultiTabRoom::openReferences(TabPtr tab)
{
    if (g_hooks.openResearchLibrary)
        g_hooks.openResearchLibrary(this, tab->agent);
}

void AgentMultiTabRoom::showTroubleHelp(TabPtr tab)
{
    if (!g_hooks.openTroubleSheet)
        return;
    // The sheet may call back after this method has returned, so the callback keeps a guarded room
    // and a tab id and finds the view at that moment. If the tab has closed by then, nothing is
    // restarted.
    QPointer<AgentMultiTabRoom> self(this);
    const int tabId = tab->id;
    g_hooks.openTroubleSheet(this, [self, tabId] {
        if (!self)
            return;
        if (SingleAgentTabWebView *view = self->viewFor(tabId))
            view->restartRoom();
    });
}

// ---- copying the conversation

QCoro::Task<void> AgentMultiTabRoom::copyConversation(TabPtr tab)
{
    // Copies first and saves second, so the clipboard text stands even when saving the note fails
    // or times out. The tab is a by-value parameter, which gives the coroutine frame its own copy
    // across the awaits; a reference could outlive what it refers to.
    QPointer<AgentMultiTabRoom> self(this);
    SingleAgentTabWebView *view = viewFor(tab->id);
    QPointer<PageBridge> bridge = view ? view->bridge() : nullptr;
    if (!bridge)
        co_return;
    const QString raw = co_await bridge->conversation();
    if (!self)
        co_return;
    const QString text = raw.trimmed();
    if (text.isEmpty()) {
        AppSnackBar::warning(this, AppCopy::noConversationToCopy());
        co_return;
    }
    const std::optional<QString> userId = BookmarkService::instance().resolveCurrentUserId();
    std::optional<BookmarkModel> note;
    if (userId) {
        try {
            // The note is built before the clipboard is written, so a failure here leaves the
            // user's clipboard as it was. Without a user id there is no note and the text is only
            // copied.
            note = copiedAnswerBookmark(text, tab->agent);
        } catch (...) {
            AppSnackBar::error(this, AppCopy::copyFailed());
            co_return;
        }
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AppSnackBar::error(this, AppCopy::copyFailed());
        co_return;
    }
    clipboard->setText(text);
    // "Saved" is said only once the note is really written.
    bool saved = false;
    if (note) {
        try {
            // From here to the test of self only locals are used, so the wait and its log line
            // still run to the end if the room closes meanwhile. Running past kSaveLimitMs counts
            // as not saved, as does an exception.
            QCoro::Task<void> save = BookmarkService::instance().addBookmark(*note, *userId);
            const bool inTime = co_await zq::withTimeout(std::move(save), kSaveLimitMs);
            saved = inTime;
        } catch (...) {
            saved = false;
        }
        if (!saved)
            qWarning("[AgentMultiTabRoom] the copied conversation was not saved to the notes");
    }
    if (!self)
        co_return;
    Haptics::lightImpact();
    if (saved)
        AppSnackBar::success(this, AppCopy::conversationCopied());
    else if (note)
        AppSnackBar::warning(this, Loc::tr(TextKeys::conversationCopiedNotSaved));
    else
        AppSnackBar::success(this, Loc::tr(TextKeys::conversationCopiedOnly));
}

// ---- clearing the history

QCoro::Task<void> AgentMultiTabRoom::confirmDeleteChatHistory(TabPtr tab)
{
    QPointer<AgentMultiTabRoom> self(this);
    const bool confirmed = co_await confirmClearChatHistory(this);
    if (!self || !confirmed)
        co_return;
    // The view is looked up only after the question is answered, as the tab may have closed in the
    // meantime. Then there is no bridge, cleared stays false and the failure message is shown.
    SingleAgentTabWebView *view = viewFor(tab->id);
    QPointer<PageBridge> bridge = view ? view->bridge() : nullptr;
    bool cleared = false;
    if (bridge)
        cleared = co_await bridge->clearChat();
    if (!self)
        co_return;
    if (cleared)
        AppSnackBar::success(this, Loc::tr(TextKeys::chatHistoryCleared));
    else
        AppSnackBar::error(this, Loc::tr(TextKeys::chatHistoryClearFailed));
}

// ---- answer language

QCoro::Task<void> AgentMultiTabRoom::showOutputLanguage(TabPtr tab)
{
    QPointer<AgentMultiTabRoom> self(this);
    PreferencesStore *store = co_await Preferences::obtain();
    if (!self)
        co_return;
    std::optional<QString> current = store ? store->getString(QString::fromLatin1(kOutputLanguageKey)) : std::nullopt;
    // This lambda returns a task but is not a coroutine itself, so its captures are read during
    // the call and need not outlive it. The inner lambda is one and therefore captures nothing: a
    // coroutine lambda's captures live in the lambda object, not in the coroutine's frame.
    OutputLanguageChoice choose = [self, tab](OutputLanguage language) -> QCoro::Task<bool> {
        if (!self)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return self->chooseOutputLanguage(tab, std::move(language));
    };
    co_await showOutputLanguageSheet(this, current, std::move(choose));
}

// Asks the page to switch first and stores the code only when that worked, so the saved preference
// does not run ahead of the page. The returned value says whether the page switched: with no
// store, or with a write that reports failure or runs out of time, it is still true.
QCoro::Task<bool> AgentMultiTabRoom::chooseOutputLanguage(TabPtr tab, OutputLanguage language)
{
    QPointer<AgentMultiTabRoom> self(this);
    SingleAgentTabWebView *view = viewFor(tab->id);
    QPointer<PageBridge> bridge = view ? view->bridge() : nullptr;
    if (!bridge)
        co_return false;
    const PageBridge::OutputLanguageResult result = co_await bridge->setOutputLanguage(language.aliases);
    if (result.ok) {
        PreferencesStore *store = co_await Preferences::obtain();
        if (store) {
            QCoro::Task<bool> write = store->setString(QString::fromLatin1(kOutputLanguageKey), language.code);
            const std::optional<bool> stored = co_await zq::withTimeout(std::move(write), kSaveLimitMs);
            Q_UNUSED(stored); // the page already answers in the language
        }
        if (self)
            AppSnackBar::success(self, Loc::tr(TextKeys::outputLanguageChanged, {language.label}));
        co_return true;
    }
    // An empty reason is treated as error. The reasons menu, unsupported and error also open the
    // page's language settings if the bridge still exists; another reason shows only the warning.
    const QString reason = result.reason.isEmpty() ? QStringLiteral("error") : result.reason;
    if ((reason == QLatin1String("menu") || reason == QLatin1String("unsupported") || reason == QLatin1String("error"))
        && bridge)
        bridge->openLanguageSettings();
    if (self)
        AppSnackBar::warning(self, Loc::tr(TextKeys::outputLanguageFailed));
    co_return false;
}

// ---- reading font size

void AgentMultiTabRoom::showFontScaleDialog(TabPtr tab)
{
    // The tab only supplies the starting value; the callback goes to applyFontScale, which changes
    // all open tabs. The guarded pointer covers a callback that comes after the room has gone.
    QPointer<AgentMultiTabRoom> self(this);
    const double start = tab->fontScale;
    AdaptiveSheetBuilder builder = [self, start](AdaptiveSheet *sheet) -> QWidget * {
        return new FontScaleSheet(start, [self](double scale) {
            if (self)
                self->applyFontScale(scale);
        }, sheet);
    };
    // The coroutine lambda has no captures and takes what it needs as parameters: those are moved
    // or copied into its frame, while captures would vanish with the temporary lambda at the end
    // of this statement.
    [](QWidget *context, AdaptiveSheetBuilder build) -> QCoro::Task<void> {
        const std::optional<QVariant> closed = co_await showAdaptiveSheetValue(context, std::move(build));
        Q_UNUSED(closed);
    }(this, std::move(builder));
}

void AgentMultiTabRoom::applyFontScale(double scale)
{
    const double v = ConversationFontScale::clamp(scale);
    ConversationFontScale::set(v);
    // Saving runs on its own, and the loop below updates the pages without waiting for it to
    // finish. The value is passed as a parameter for the same lifetime reason as in
    // showFontScaleDialog; without a store the new scale is applied but not saved.
    [](double value) -> QCoro::Task<void> {
        PreferencesStore *store = co_await Preferences::obtain();
        if (!store)
            co_return;
        QCoro::Task<bool> write = store->setDouble(QString::fromLatin1(ConversationFontScale::kPreferenceKey), value);
        const std::optional<bool> stored = co_await zq::withTimeout(std::move(write), kSaveLimitMs);
        Q_UNUSED(stored); // a failed write leaves the pages as they are now
    }(v);
    // Tabs without a view or bridge still get the value in fontScale, which showFontScaleDialog
    // later reads as its start.
    for (const TabPtr &tab : AgentSessionManager::instance().tabs()) {
        tab->fontScale = v;
        if (SingleAgentTabWebView *view = viewFor(tab->id))
            if (PageBridge *bridge = view->bridge())
                bridge->applyFontScale(v);
    }
}
