/*
 * Shows the user's saved notes as cards that can be narrowed by category and search text, and
 * opens, adds and synchronises them. Notes travel from BookmarkService through loadBookmarks into
 * m_model, which the card list displays; the service's change signal starts the same load again.
 * Chips and the search field change m_category or m_query and then call applyFilter, which updates
 * the model before the texts and the visible view, because both read the model's count. The
 * coroutines test a QPointer after they resume, since the screen may be gone by then, and
 * m_loadGeneration lets only the newest load take effect.
 */
#include "screens/bookmark_screen.h"

#include "core/design/app_theme.h"
#include "core/design/native_type.h"
#include "core/design/zq_button.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_field.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/native_copy.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "models/agent_model.h"
#include "screens/note_editor_sheet.h"
#include "screens/note_reader_screen.h"
#include "screens/zarqelin_book_detail_page.h"
#include "services/bookmark_service.h"
#include "services/canonical_library_service.h"
#include "services/zarqelin_catalog_repository.h"
#include "widgets/app_snack_bar.h"
#include "widgets/haptics.h"
#include "widgets/native_loading.h"
#include "widgets/native_theme.h"
#include "widgets/notes/bookmark_cards.h"
#include "widgets/notes/note_card_list.h"
#include "widgets/round_icon_button.h"
#include "widgets/notes/note_list_model.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/zq_chip.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
constexpr int kSidePadding = 20;

// The banner's panel: a rounded, subtly filled box.
class BannerPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppTheme::isDarkAt(this);
        QPainterPath path;
        // The half-pixel inset puts the centre line of the one-pixel border on pixel centres. For
        // a panel of 200 by 40 the path runs from 0.5 to 199.5 and from 0.5 to 39.5, so the stroke
        // is neither blurred nor cut at the edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(path, ZQColors::surfaceSubtle(dark));
        p.setPen(QPen(ZQColors::borderSubtle(dark), 1));
        p.drawPath(path);
    }
};
} // namespace

// Starts with the fixed categories and the one for all notes, so the chip row is already filled
// while the first load runs.
BookmarkScreen::BookmarkScreen(QWidget *parent)
    : QWidget(parent), m_model(new NoteListModel(this)), m_category(BookmarkCards::allCategory()),
      m_categories(BookmarkCards::fixedCategories())
{
    setObjectName(QStringLiteral("BookmarkScreen"));
    // Makes Qt paint the palette's Window colour, which restyle sets to the page colour.
    setAutoFillBackground(true);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(this);
    column->setMaximumWidth(kMaxWidth);
    // The column takes all the width up to kMaxWidth; beyond that the two spacers share the rest
    // and keep it centred.
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(kSidePadding, 16, kSidePadding, 0);
    layout->setSpacing(12);

    // App bar: title, add, search toggle.
    auto *bar = new QHBoxLayout;
    bar->setSpacing(4);
    m_title = new ZQText(QString(), [this] { return NativeType::title(AppTheme::isDarkAt(this), 26); }, column);
    m_title->setMaxLines(1);
    m_add = new RoundIconButton(QStringLiteral("add"), QString(), column);
    m_add->setObjectName(QStringLiteral("addNote"));
    m_searchToggle = new RoundIconButton(QStringLiteral("search_rounded"), QString(), column);
    m_searchToggle->setObjectName(QStringLiteral("searchToggle"));
    bar->addWidget(m_title, 1);
    bar->addWidget(m_add);
    bar->addWidget(m_searchToggle);
    layout->addLayout(bar);
    connect(m_add, &QAbstractButton::clicked, this, [this] { openNoteEditor(); });
    connect(m_searchToggle, &QAbstractButton::clicked, this, [this] {
        Haptics::selectionClick();
        setSearchOpen(!m_searchOpen);
    });

    m_search = new ZQTextField(column);
    m_search->setObjectName(QStringLiteral("noteSearch"));
    m_search->setLeadingIcon(QStringLiteral("search_rounded"));
    m_search->setClearable(true);
    m_search->setVisible(false);
    layout->addWidget(m_search);
    connect(m_search, &ZQTextField::textChanged, this, [this](const QString &text) { setQuery(text); });

    m_count = new ZQText(QString(), [this] { return NativeType::meta(AppTheme::isDarkAt(this)); }, column);
    m_count->setObjectName(QStringLiteral("noteCount"));
    layout->addWidget(m_count);

    // One row of chips that scrolls sideways; the wheel scrolls it too.
    m_chipScroll = new QScrollArea(column);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    // Scrolls sideways by wheel and focus; its bar takes no room.
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_chipScroll->horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: 0px; }"));
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setAutoFillBackground(false);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    // Wheel events over the chips reach the viewport rather than the scroll area, so the filter
    // has to sit there.
    m_chipScroll->viewport()->installEventFilter(this);
    m_chipRow = new QWidget;
    m_chipRow->setAutoFillBackground(false);
    m_chipLayout = new QHBoxLayout(m_chipRow);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(8);
    m_chipScroll->setWidget(m_chipRow);
    layout->addWidget(m_chipScroll);

    // Notes waiting for the cloud.
    m_banner = new BannerPanel(column);
    m_banner->setObjectName(QStringLiteral("pendingBanner"));
    m_banner->setAccessibleDescription(QStringLiteral("live"));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(16, 10, 10, 10);
    bannerRow->setSpacing(12);
    bannerRow->addWidget(new ZQIconView(QStringLiteral("cloud_off_outlined"), 20, std::nullopt, m_banner), 0,
                         Qt::AlignVCenter);
    m_bannerText = new ZQText(QString(), [this] { return NativeType::body(AppTheme::isDarkAt(this), 14); }, m_banner);
    bannerRow->addWidget(m_bannerText, 1, Qt::AlignVCenter);
    m_bannerButton = new ZQButton(ZQButton::Variant::Text, QString(), QString(), m_banner);
    m_bannerButton->setObjectName(QStringLiteral("syncNow"));
    bannerRow->addWidget(m_bannerButton, 0, Qt::AlignVCenter);
    connect(m_bannerButton, &QAbstractButton::clicked, this, [this] { syncBookmarks(); });
    layout->addWidget(m_banner);

    // Content: loading, the cards, or the empty view.
    m_stack = new QStackedWidget(column);
    m_loadingView = new NativeLoading(m_stack);
    m_list = new NoteCardList(m_model, m_stack);
    connect(m_list, &NoteCardList::noteActivated, this, [this](const BookmarkModel &note) { openBookmarkItem(note); });
    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(QStringLiteral("emptyView"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(24, 24, 24, 48);
    emptyColumn->setSpacing(10);
    // One part of the spare height goes above the message and two parts below it: of 300 spare
    // pixels, 100 lie above and 200 below.
    emptyColumn->addStretch(1);
    m_emptyTitle = new ZQText(QString(), [this] { return NativeType::title(AppTheme::isDarkAt(this), 22); }, m_empty);
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyHint = new ZQText(QString(), [this] {
        return NativeType::body(AppTheme::isDarkAt(this), 16).withColor(ZQColors::secondaryText(AppTheme::isDarkAt(this)));
    }, m_empty);
    m_emptyHint->setAlignment(Qt::AlignHCenter);
    m_emptyButton = new ZQButton(ZQButton::Variant::Filled, QString(), QString(), m_empty);
    m_emptyButton->setObjectName(QStringLiteral("emptyAction"));
    emptyColumn->addWidget(m_emptyTitle);
    emptyColumn->addWidget(m_emptyHint);
    emptyColumn->addSpacing(8);
    emptyColumn->addWidget(m_emptyButton, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    connect(m_emptyButton, &QAbstractButton::clicked, this, [this] {
        Haptics::lightImpact();
        // Must test the same condition as applyTexts, which labels this button: with no notes at
        // all it offers to write one, and with notes hidden by the filter it offers to reset the
        // search.
        if (m_model->notes().isEmpty())
            openNoteEditor();
        else
            resetSearch();
    });
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);
    // The cards and the empty view both pull to synchronise.
    m_refresher = new PullToRefresh(m_stack, [this] { return syncBookmarks(); }, this);
    m_refresher->watch(m_list);
    m_refresher->watch(m_empty);

    // The texts, chips and banner were created empty and get their content here. applyTexts
    // touches the title, the search field and the empty view alike, so these calls have to follow
    // the construction of all of them.
    restyle();
    applyTexts();
    rebuildChips();
    updateBanner();
    updateContent();
    Loc::watch(this, [this] {
        restyle();
        applyTexts();
        rebuildChips();
        updateBanner();
        updateContent();
        // A language change leaves the model as it is, so the list has to be told to repaint.
        m_list->viewport()->update();
    });

    BookmarkService &service = BookmarkService::instance();
    connect(&service, &ChangeNotifier::changed, this, [this] {
        updateBanner();
        loadBookmarks();
    });
    // A QCoro task starts running at the call and continues after its handle is dropped. The load
    // may therefore reach the widgets before the constructor returns, which is why it comes after
    // they are built.
    loadBookmarks();
    // The outcome is not looked at, so this first synchronisation shows no message, unlike one
    // started through syncBookmarks.
    service.syncWithCloud();
}

BookmarkScreen::~BookmarkScreen() = default;

QStringList BookmarkScreen::categories() const { return m_categories; }

QCoro::Task<void> BookmarkScreen::loadBookmarks()
{
    QPointer<BookmarkScreen> self(this);
    // Each load takes a number, and only the latest may write its result. If loads 1 and 2
    // overlap, load 1 finds the counter at 2 when it resumes and stops, whichever of them finishes
    // first.
    const quint64 generation = ++m_loadGeneration;
    QList<BookmarkModel> notes;
    bool ok = true;
    try {
        notes = co_await BookmarkService::instance().getBookmarks();
    } catch (const std::exception &error) {
        qWarning() << "[BookmarkScreen] notes could not be read:" << error.what();
        // The model keeps the notes it had. The code below still runs, so a failed first load ends
        // the loading view instead of leaving it up for good.
        ok = false;
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    if (ok) {
        // Has to read the notes before they are moved into the model further down.
        m_categories = BookmarkCards::categories(notes);
        // The chosen category can vanish with its last note. Falling back to all notes avoids a
        // filter for which no chip is shown.
        if (!m_categories.contains(m_category))
            m_category = BookmarkCards::allCategory();
        m_model->setNotes(std::move(notes));
        // Passed again because the category may just have been replaced.
        m_model->setFilter(m_category, m_query);
    }
    m_loading = false;
    rebuildChips();
    applyTexts();
    updateBanner();
    updateContent();
    emit loaded();
}

QCoro::Task<void> BookmarkScreen::syncBookmarks()
{
    // The banner button and the pull gesture both lead here, and one run at a time is enough for
    // both.
    if (m_syncing)
        co_return;
    QPointer<BookmarkScreen> self(this);
    m_syncing = true;
    updateBanner();
    // Three outcomes are kept apart: true for a finished synchronisation, false for one the
    // service reports as not done, and empty when it threw. They end in a success, a warning and
    // an error message.
    std::optional<bool> result;
    try {
        const bool synced = co_await BookmarkService::instance().syncWithCloud();
        result = synced;
    } catch (const std::exception &error) {
        qWarning() << "[BookmarkScreen] synchronisation failed:" << error.what();
    }
    if (!self)
        co_return;
    // Reloads even after a failure, and before the message appears, so the cards are up to date
    // when the user reads it. m_syncing is still set meanwhile, which keeps the button disabled.
    co_await loadBookmarks();
    if (!self)
        co_return;
    if (result && *result) {
        Haptics::mediumImpact();
        AppSnackBar::success(this, Loc::tr(QStringLiteral("notesSyncSuccess")));
    } else if (result) {
        AppSnackBar::warning(this, Loc::tr(QStringLiteral("notesSyncFailed")));
    } else {
        AppSnackBar::error(this, Loc::tr(QStringLiteral("notesSyncFailed")));
    }
    m_syncing = false;
    updateBanner();
}

// Takes the note by value: the copy lives in the coroutine's frame, while a reference could dangle
// once a reload replaces the model's notes during an await.
QCoro::Task<void> BookmarkScreen::openBookmarkItem(BookmarkModel note)
{
    QPointer<BookmarkScreen> self(this);
    // A book saved from the research library: its own card from its
    // module's catalogue.
    if (const std::optional<qint64> libraryBook = ZarqelinBookDetailPage::bookIdOfNote(note)) {
        // Stays empty both when the lookup finds nothing and when it throws; in either case the
        // note opens in the plain reader further down.
        std::optional<ZarqelinBook> book;
        try {
            book = co_await ZarqelinCatalogRepository::instance().findBook(*libraryBook, note.title(), note.author());
        } catch (const std::exception &error) {
            qWarning() << "[BookmarkScreen] library book not looked up:" << error.what();
        }
        if (!self)
            co_return;
        if (book) {
            if (Navigator *navigator = Navigator::of(this))
                co_await navigator->pushPage(new ZarqelinBookDetailPage(*book));
            co_return;
        }
    } else if (note.id().startsWith(QLatin1String("book_"))) {
        const bool opened = co_await openCatalogueBook(note);
        // false can also mean that the screen went away during the lookup, so self is tested
        // separately before going on to the reader.
        if (opened || !self)
            co_return;
    }
    // Any other note, and a book note whose book no catalogue holds (it
    // shows the citation saved with it, not a card without its data).
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *reader = new NativeTheme(new NoteReaderScreen(note));
    // The reader's result tells whether the note was deleted. A page closed without a result gives
    // an invalid QVariant, which converts to false and causes no reload.
    const QVariant deleted = co_await navigator->pushPage(reader, QStringLiteral("/note_reader"));
    if (self && deleted.toBool())
        co_await loadBookmarks();
}

QCoro::Task<bool> BookmarkScreen::openCatalogueBook(BookmarkModel note)
{
    QPointer<BookmarkScreen> self(this);
    // Drops the five characters of the prefix book_, which the caller has already checked: book_42
    // becomes 42.
    const QString bookId = note.id().mid(5);
    std::optional<AgentModel> agent;
    if (!note.agentId().isEmpty()) {
        for (const AgentModel &a : AgentModel::defaultAgents()) {
            if (a.agentId == note.agentId()) {
                // Copied, because the list being searched is a temporary that ends with the loop.
                // An agent id that matches no built-in agent leaves this empty, and then only the
                // Syafii catalogue is searched.
                agent = a;
                break;
            }
        }
    }
    CanonicalLibraryService &library = CanonicalLibraryService::instance();
    std::optional<CanonicalLibraryService::Cards> catalog;
    if (agent) {
        try {
            CanonicalLibraryService::Cards cards = co_await library.loadCatalogForAgent(
                agent->catalogKey.value_or(QString()), agent->agentId, agent->fieldId);
            catalog = std::move(cards);
        } catch (const std::exception &) {
        }
        if (!self)
            co_return false;
    }
    auto holds = [&bookId](const CanonicalLibraryService::Cards &cards) {
        return std::any_of(cards.begin(), cards.end(), [&](const auto &c) { return c.id() == bookId; });
    };
    // The second catalogue is tried when the agent's own could not be loaded and also when it
    // loaded but lacks this book.
    if (!catalog || !holds(*catalog)) {
        // A catalogue the service already holds is used directly, which saves a load and a
        // suspension.
        if (library.syafiiCatalog()) {
            catalog = library.syafiiCatalog();
        } else {
            try {
                CanonicalLibraryService::Cards cards = co_await library.loadSyafiiCatalog();
                // If this load throws, catalog keeps what it had: nothing, or the agent's
                // catalogue without the book. Both end in false, so the caller falls back to the
                // reader.
                catalog = std::move(cards);
            } catch (const std::exception &) {
            }
            if (!self)
                co_return false;
        }
    }
    if (!catalog)
        co_return false;
    for (const CanonicalBookPresentation &card : std::as_const(*catalog)) {
        if (card.id() != bookId)
            continue;
        QVariantMap arguments{{QStringLiteral("book"), QVariant::fromValue(card)}};
        // The key is left out when there is no agent, rather than being sent with an empty value.
        if (agent)
            arguments.insert(QStringLiteral("agent"), QVariant::fromValue(*agent));
        co_await NavigationGuard::safePushNamed(this, QStringLiteral("/book_detail"), arguments);
        co_return true;
    }
    co_return false;
}

QCoro::Task<void> BookmarkScreen::openNoteEditor()
{
    QPointer<BookmarkScreen> self(this);
    const std::optional<BookmarkModel> saved = co_await NoteEditorSheet::show(this, std::nullopt);
    // An empty result means that nothing was saved, so the list needs no reload.
    if (self && saved)
        co_await loadBookmarks();
}

void BookmarkScreen::selectCategory(const QString &category)
{
    m_category = category;
    rebuildChips();
    applyFilter();
}

void BookmarkScreen::setQuery(const QString &query)
{
    // Stops repeated reports of the same text from scrolling the list back to the top. A null and
    // an empty QString compare equal, so clearing an empty query does nothing either.
    if (query == m_query)
        return;
    m_query = query;
    applyFilter();
}

void BookmarkScreen::setSearchOpen(bool open)
{
    // Set before applyTexts, which picks the toggle's tooltip from it.
    m_searchOpen = open;
    m_search->setVisible(open);
    m_searchToggle->setIconName(open ? QStringLiteral("close_rounded") : QStringLiteral("search_rounded"));
    applyTexts();
    if (open) {
        m_search->lineEdit()->setFocus();
    } else {
        m_search->setText(QString());
        // Closing the field also ends the search, so no hidden query keeps filtering the cards. If
        // clearing the field has already reported the change, this call returns at once.
        setQuery(QString());
    }
}

void BookmarkScreen::resetSearch()
{
    m_search->setText(QString());
    // Cleared directly instead of through setQuery, so that the new query and the new category are
    // applied together by the one applyFilter at the end.
    m_query.clear();
    m_category = BookmarkCards::allCategory();
    rebuildChips();
    applyFilter();
}

void BookmarkScreen::applyFilter()
{
    // Comes first because the count text and the choice of view below both read shownCount.
    m_model->setFilter(m_category, m_query);
    m_list->scrollToTop();
    applyTexts();
    updateContent();
}

void BookmarkScreen::applyTexts()
{
    m_title->setText(Loc::tr(QStringLiteral("savedCollection")));
    m_add->setTooltipText(Loc::tr(QStringLiteral("addNote")));
    m_searchToggle->setTooltipText(Loc::tr(m_searchOpen ? QStringLiteral("closeSearch") : QStringLiteral("searchSavedTooltip")));
    m_search->setHint(Loc::tr(QStringLiteral("searchSavedHint")));
    // Counts the notes that pass the filter, not all of them: with 12 notes and 3 matches it shows
    // 3.
    m_count->setText(Loc::tr(QStringLiteral("savedNotesCount"), {QString::number(m_model->shownCount())}));
    const bool none = m_model->notes().isEmpty();
    m_emptyTitle->setText(NativeCopy::text(none ? QStringLiteral("notesEmpty") : QStringLiteral("noNotesResults")));
    m_emptyHint->setText(NativeCopy::text(none ? QStringLiteral("notesHint") : QStringLiteral("searchHint")));
    m_emptyButton->setText(NativeCopy::text(none ? QStringLiteral("write") : QStringLiteral("resetSearch")));
}

void BookmarkScreen::rebuildChips()
{
    const QStringList wanted = categories();
    // Chips are rebuilt only when the list of categories changes. A click on a chip arrives here
    // through selectCategory, and deleting the chips then would destroy the one whose callback is
    // still running.
    if (wanted != m_chipCategories) {
        m_chipCategories = wanted;
        // takeAt gives up ownership of the item, and an item does not delete its widget, so both
        // are deleted. For the trailing stretch the widget is null, which delete accepts.
        while (QLayoutItem *item = m_chipLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString &category : wanted) {
            auto *chip = new ZQChip(Loc::text(category), false, [this, category] { selectCategory(category); }, m_chipRow);
            // Keeps the untranslated category on the chip. The label changes with the language and
            // could not be compared with m_category.
            chip->setProperty("category", category);
            m_chipLayout->addWidget(chip);
        }
        m_chipLayout->addStretch(1);
    }
    // Runs for kept and new chips alike, which is how a changed language or selection shows
    // without a rebuild. The stretch has no widget, so the cast gives null and it is skipped.
    for (int i = 0; i < m_chipLayout->count(); ++i) {
        if (auto *chip = qobject_cast<ZQChip *>(m_chipLayout->itemAt(i)->widget())) {
            chip->setText(Loc::text(chip->property("category").toString()));
            chip->setSelected(chip->property("category").toString() == m_category);
        }
    }
    // Follows the height the chips ask for, within limits: a hint of 130 becomes 100, and a very
    // small one is raised to kChipRowHeight. That constant must not exceed 100, as std::clamp
    // requires ordered bounds.
    const int height = std::clamp(m_chipRow->sizeHint().height(), kChipRowHeight, 100);
    m_chipScroll->setFixedHeight(height);
}

void BookmarkScreen::updateBanner()
{
    const BookmarkService &service = BookmarkService::instance();
    // Depends only on the service's pending state, so callers have to come here again after a load
    // or a synchronisation for the banner to appear or go.
    m_banner->setVisible(service.hasPendingSync());
    m_bannerText->setText(Loc::tr(QStringLiteral("notesSyncPendingBanner"), {QString::number(service.pendingSyncCount())}));
    m_bannerButton->setText(Loc::tr(m_syncing ? QStringLiteral("notesSyncing") : QStringLiteral("syncNow")));
    m_bannerButton->setIconName(m_syncing ? QStringLiteral("hourglass_bottom_rounded") : QStringLiteral("refresh_rounded"));
    m_bannerButton->setEnabled(!m_syncing);
}

void BookmarkScreen::updateContent()
{
    // Within this code m_loading is only ever cleared, after a load, so later reloads leave the
    // current cards on screen instead of flashing the loading view.
    if (m_loading)
        m_stack->setCurrentWidget(m_loadingView);
    else if (m_model->shownCount() > 0)
        m_stack->setCurrentWidget(m_list);
    else
        m_stack->setCurrentWidget(m_empty);
}

void BookmarkScreen::restyle()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ZQColors::page(AppTheme::isDarkAt(this)));
    setPalette(pal);
}

void BookmarkScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QWidget *win = window();
    // Measures the whole window rather than this screen, so the switch to two columns does not
    // depend on how much of the window the screen fills. A width of exactly kTwoColumnWidth
    // already gives two.
    m_list->setColumns((win ? win->width() : width()) >= kTwoColumnWidth ? 2 : 1);
}

// setPalette in restyle raises another PaletteChange and leads back here. The colour comparison
// then finds the page colour already set, which ends the recursion.
void BookmarkScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // The theme can change under the screen; keep the page colour.
        if (palette().color(QPalette::Window) != ZQColors::page(AppTheme::isDarkAt(this)))
            restyle();
    }
}

bool BookmarkScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chipScroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // The vertical turn has priority; the horizontal one counts only when there is no vertical
        // movement.
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        QScrollBar *bar = m_chipScroll->horizontalScrollBar();
        // A turn of -120 moves the row from 200 to 320. setValue keeps the result within the bar's
        // range, so no check is needed at the ends.
        bar->setValue(bar->value() - delta);
        // Reporting the event as handled keeps the scroll area from also acting on the same turn,
        // even when the row is already at its end.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
