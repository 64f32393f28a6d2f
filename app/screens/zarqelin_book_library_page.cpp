/*
 * Shows a list of books that can be searched, filtered by volume count and sorted, and opens a
 * detail page for the one tapped. The search text, filter and sort order are kept as members; a
 * change to one of them goes through refresh, which asks the index for matching positions and
 * rebuilds the cards, the count line and the empty state. Layout is a separate path: applyLayout
 * derives margins and list mode from the page width, text scale and compact flag, without touching
 * the cards. Sorting and opening run as coroutines that may outlive the page.
 */
#include "screens/zarqelin_book_library_page.h"

#include "base/detached.h"
#include "core/arabic_catalog.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_field.h"
#include "core/desktop_shortcuts.h"
#include "core/locale_scope.h"
#include "core/navigator.h"
#include "screens/zarqelin_book_detail_page.h"
#include "services/telemetry_service.h"
#include "widgets/catalog/book_card_list.h"
#include "widgets/catalog/book_reading_rows.h"
#include "widgets/catalog/catalog_app_bar.h"
#include "widgets/catalog/catalog_empty_state.h"
#include "widgets/round_icon_button.h"
#include "widgets/catalog/catalog_style.h"
#include "widgets/catalog/library_book_texts.h"
#include "widgets/zq_chip.h"
#include "widgets/zq_popup_menu_item.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

ZarqelinBookLibraryPage::ZarqelinBookLibraryPage(QList<ZarqelinBook> books, QString title,
                                                 std::optional<AiLibraryMetadata> metadata, QWidget *parent)
    : QWidget(parent), m_index(std::move(books)), m_title(std::move(title)), m_metadata(std::move(metadata))
{
    setObjectName(QStringLiteral("ZarqelinBookLibraryPage"));
    CatalogStyle::makePage(this);

    auto *content = new QWidget;
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_appBar = new CatalogAppBar(content);
    m_appBar->setTitle(resolveTitle(m_title, m_metadata), [this] {
        return ScholarlyFonts::scheherazadeNew({.color = CatalogStyle::ink(this), .fontSize = 26, .fontWeight = 700});
    });
    root->addWidget(m_appBar);

    m_header = new QWidget(content);
    auto *header = new QVBoxLayout(m_header);
    header->setSpacing(12);
    m_search = new ZQTextField(m_header);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    m_search->setHint(QStringLiteral("ابحث بعنوان الكتاب أو المؤلف أو المحقق أو الناشر"));
    m_search->setLeadingIcon(QStringLiteral("search_rounded"));
    connect(m_search, &ZQTextField::textChanged, this, [this](const QString &text) {
        // The query is trimmed and lowercased before it reaches the index. Text made of spaces
        // alone therefore counts as no query: the list is not narrowed and the clear button stays
        // hidden.
        m_query = text.trimmed().toLower();
        // The clear button only while there is a query.
        m_search->setClearable(!m_query.isEmpty(), QStringLiteral("مسح البحث"));
        refresh();
    });
    header->addWidget(m_search);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The order must follow the numeric values of LibraryVolumeFilter, since setVolumeFilter
    // selects a chip by comparing its position with int(filter).
    const std::pair<LibraryVolumeFilter, QString> filters[] = {
        {LibraryVolumeFilter::all, QStringLiteral("جميع الكتب")},
        {LibraryVolumeFilter::singleVolume, QStringLiteral("مجلد واحد")},
        {LibraryVolumeFilter::multiVolume, QStringLiteral("عدة مجلدات")},
    };
    for (const auto &[filter, label] : filters) {
        // The init capture copies the filter value. The array is local to the constructor, so a
        // reference into it would dangle by the time the chip is tapped.
        auto *chip = new ZQChip(label, filter == m_filter, [this, f = filter] { setVolumeFilter(f); }, m_header);
        m_chips << chip;
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    header->addLayout(chips);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(4);
    // Starts empty; the refresh at the end of the constructor writes the first count.
    m_count = new ZQText(QString(), [this] { return ArabicCatalog::ui(CatalogStyle::ink(this), 14, 600); }, m_header);
    m_count->setMaxLines(1);
    m_count->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    tools->addWidget(m_count, 1);
    m_sortButton = new ZQButton(ZQButton::Variant::Text, sortLabel(m_sort), QStringLiteral("sort_rounded"), m_header);
    m_sortButton->setStyleFn([](bool isDark) {
        ZQButtonStyle s = CatalogStyle::button(ZQButton::Variant::Text)(isDark);
        s.minHeight = 40;
        s.paddingH = 12;
        s.iconSize = 18;
        s.iconGap = 6;
        s.label = ArabicCatalog::ui(s.foreground, 13, 600);
        return s;
    });
    m_sortButton->setMinimumWidth(96);
    m_sortButton->setMaximumWidth(148);
    m_sortButton->setToolTip(QStringLiteral("ترتيب"));
    connect(m_sortButton, &QAbstractButton::clicked, this, &ZarqelinBookLibraryPage::openSortMenu);
    tools->addWidget(m_sortButton);
    m_cardView = new RoundIconButton(QStringLiteral("grid_view_outlined"), QStringLiteral("عرض البطاقات"), m_header);
    m_compactView = new RoundIconButton(QStringLiteral("view_agenda_outlined"), QStringLiteral("قائمة مختصرة"), m_header);
    for (RoundIconButton *b : {m_cardView, m_compactView}) {
        // A click on a checkable button flips its own check first. setCompact then sets both
        // buttons again, so clicking the view already in use leaves it checked.
        b->setCheckable(true);
        tools->addWidget(b);
    }
    connect(m_cardView, &QAbstractButton::clicked, this, [this] { setCompact(false); });
    connect(m_compactView, &QAbstractButton::clicked, this, [this] { setCompact(true); });
    header->addLayout(tools);
    root->addWidget(m_header);

    m_body = new QStackedWidget(content);
    m_list = new BookCardList(m_body);
    m_list->setTopMargin(4);
    m_list->setAccessibleName(QStringLiteral("الكتب"));
    connect(m_list, &BookCardList::cardActivated, this, [this](int item) { zq::runDetached(openBook(item)); });
    m_body->addWidget(m_list);
    m_empty = new CatalogEmptyState(QStringLiteral("search_off_rounded"), QStringLiteral("لم نعثر على كتب مطابقة."),
                                    QStringLiteral("جرّب عنوانًا أو اسم مؤلف آخر."), m_body);
    m_body->addWidget(m_empty);
    root->addWidget(m_body, 1);

    DesktopShortcuts::Callbacks keys;
    keys.onFind = [this] { m_search->lineEdit()->setFocus(Qt::ShortcutFocusReason); };
    // Escape clears a search first; with nothing to clear it goes back.
    keys.onEscape = [this] {
        // Tests the raw text rather than m_query, so a field holding just spaces is cleared first
        // and the page closes on the next Escape.
        if (m_search->text().isEmpty()) {
            Navigator::popPageOf(this);
            return;
        }
        m_search->setText(QString());
        m_search->lineEdit()->clearFocus();
    };
    auto *shortcuts = new DesktopShortcuts(content, keys, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(shortcuts);

    // Section labels are searched in the interface language.
    LocaleScope::watch(this, [this] {
        // The index has to take up the new language before refresh runs, or the current query
        // would still be matched against the old section labels.
        m_index.refreshLanguage();
        refresh();
    });
    // Runs after the header, both view buttons and the list exist, because setCompact and
    // applyLayout use them without null checks.
    setCompact(true);
    refresh();
}

QString ZarqelinBookLibraryPage::resolveTitle(const QString &title, const std::optional<AiLibraryMetadata> &metadata)
{
    // A name of nothing but spaces counts as missing and falls through to the given title.
    if (metadata && !metadata->arabicName.trimmed().isEmpty())
        return metadata->arabicName.trimmed();
    // One match anywhere is enough, so a mixed title such as "Fiqh فقه" is returned whole. The
    // pattern is static and is built once.
    static const QRegularExpression arabicLetter(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    if (arabicLetter.match(title).hasMatch())
        return title;
    return QStringLiteral("فهرس الكتب");
}

int ZarqelinBookLibraryPage::sideMargin(int pageWidth)
{
    const int base = pageWidth >= 600 ? 24 : 16;
    // At a width of 1400 the margin is (1400 - 1160) / 2 = 120. At 1000 the difference is
    // negative, so the base of 24 wins; at 500 the base is 16.
    return std::max((pageWidth - kMaxContentWidth) / 2, base);
}

int ZarqelinBookLibraryPage::gridColumns(int contentWidth)
{
    // Takes the width left after both side margins. With margins of 24, two columns start at a
    // page width of 768 and three at 1148.
    if (contentWidth >= 1100)
        return 3;
    if (contentWidth >= 720)
        return 2;
    return 1;
}

QString ZarqelinBookLibraryPage::countText(int shown, int total, bool narrowed)
{
    // The total matters just for a narrowed list; otherwise the line is made from the shown count
    // alone.
    return narrowed ? ArabicCatalog::shown(shown, total) : ArabicCatalog::bookCount(shown);
}

QString ZarqelinBookLibraryPage::sortLabel(LibraryBookSort sort)
{
    switch (sort) {
    case LibraryBookSort::author:
        return QStringLiteral("المؤلف");
    case LibraryBookSort::volumes:
        return QStringLiteral("عدد المجلدات");
    // Leaves the switch for the shared return below, which also gives any value outside the enum a
    // label.
    case LibraryBookSort::title:
        break;
    }
    return QStringLiteral("العنوان");
}

bool ZarqelinBookLibraryPage::showsEmptyState() const { return m_body->currentWidget() == m_empty; }

void ZarqelinBookLibraryPage::setVolumeFilter(LibraryVolumeFilter filter)
{
    m_filter = filter;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(int(filter) == i);
    refresh();
}

void ZarqelinBookLibraryPage::setSort(LibraryBookSort sort)
{
    m_sort = sort;
    m_sortButton->setText(sortLabel(sort));
    refresh();
}

void ZarqelinBookLibraryPage::setCompact(bool compact)
{
    m_compact = compact;
    m_cardView->setChecked(!compact);
    m_compactView->setChecked(compact);
    applyLayout();
}

// Must follow every change of query, filter or sort, since m_shown and the cards have to describe
// the same order: openBook uses a card's position to look up m_shown.
void ZarqelinBookLibraryPage::refresh()
{
    m_shown = m_index.shown(m_query, m_filter, m_sort);
    QList<BookIdentityCard> cards;
    cards.reserve(m_shown.size());
    // m_shown holds positions in the full book list, while the number given to the card counts
    // from 1 in the shown order. With m_shown = {4, 1}, book 4 becomes card 1 and book 1 becomes
    // card 2.
    for (int i = 0; i < m_shown.size(); ++i)
        cards << LibraryBookTexts::card(m_index.books().at(m_shown.at(i)), i + 1);
    m_list->setCards(std::move(cards));
    // Sorting does not count as narrowing, as it changes the order and not the selection.
    const bool narrowed = !m_query.isEmpty() || m_filter != LibraryVolumeFilter::all;
    m_count->setText(countText(int(m_shown.size()), int(m_index.books().size()), narrowed));
    m_body->setCurrentWidget(m_shown.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
}

void ZarqelinBookLibraryPage::applyLayout()
{
    const int w = width();
    const int margin = sideMargin(w);
    const int contentWidth = w - 2 * margin;
    m_header->layout()->setContentsMargins(margin, 4, margin, 12);
    m_list->setSideMargin(margin);
    const double scale = BookReadingRows::platformTextScale();
    // Above a scale of 1.5 the grid gives way to reading rows. At exactly 1.5 it is still allowed,
    // with cells of int(176 * 1.5) = 264 high.
    const bool large = largeText(scale);
    const int columns = gridColumns(contentWidth);
    // On a narrow window the card view falls back to rows without changing m_compact, so the grid
    // returns once the window is wide enough for two columns.
    if (!m_compact && !large && columns >= 2)
        m_list->setGridMode(columns, int(kGridCellHeight * scale), kGridGap);
    else
        m_list->setReadingMode(2 * margin);
}

void ZarqelinBookLibraryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void ZarqelinBookLibraryPage::openSortMenu()
{
    auto *menu = new ZQPopupMenu(this);
    menu->setLayoutDirection(Qt::RightToLeft);
    for (LibraryBookSort sort : {LibraryBookSort::title, LibraryBookSort::author, LibraryBookSort::volumes}) {
        auto *label = new ZQText(sortLabel(sort), [this, sort] {
            return ArabicCatalog::ui(CatalogStyle::ink(this), 14, sort == m_sort ? 700 : 400);
        });
        label->setMaxLines(1);
        // The enum value serves as the item's id; chooseSort casts the answer back to
        // LibraryBookSort, so the two must agree.
        menu->addItem(int(sort), label, 44);
    }
    zq::runDetached(chooseSort(menu));
}

// The menu is a child of the page, so both can be destroyed while the coroutine waits. Each is
// held by a QPointer and checked before use after the co_await.
QCoro::Task<void> ZarqelinBookLibraryPage::chooseSort(QPointer<ZQPopupMenu> menu)
{
    QPointer<ZarqelinBookLibraryPage> self(this);
    const QVariant chosen = co_await menu->openAt(m_sortButton);
    if (menu)
        menu->deleteLater();
    // An invalid answer means nothing was chosen, and the current sort stays.
    if (self && chosen.isValid())
        self->setSort(LibraryBookSort(chosen.toInt()));
}

QCoro::Task<void> ZarqelinBookLibraryPage::openBook(int shownIndex)
{
    // Rejects a second tap while a card is opening, as well as positions outside the shown list,
    // before anything is created.
    if (m_opening || shownIndex < 0 || shownIndex >= m_shown.size())
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<ZarqelinBookLibraryPage> self(this);
    // Set before the push suspends, so that a tap arriving meanwhile is turned away by the check
    // above.
    m_opening = true;
    // The detail page takes its book by value, so a later refresh of this list cannot change the
    // open card.
    auto *page = new ZarqelinBookDetailPage(m_index.books().at(m_shown.at(shownIndex)));
    try {
        co_await navigator->pushPage(page);
    } catch (...) {
        // The flag is released on failure too, or no further book could be opened from this page;
        // the error then goes on to the caller.
        if (self)
            self->m_opening = false;
        throw;
    }
    if (self)
        self->m_opening = false;
}
