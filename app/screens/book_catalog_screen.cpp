/*
 * Shows a book catalogue that can be searched and filtered. loadCatalog() reads the full list into
 * m_allBooks, applyFilters() derives m_filtered from it with the query and the four choices, and
 * refresh() writes the state to the widgets and emits changed(). The toggles, the clear actions
 * and the debounced search end in applyFilters(), so they never start a load. The body stack shows
 * the skeleton, the error, the list or the empty state. Loads may overlap, and a generation
 * counter lets only the newest one store its result.
 */
#include "screens/book_catalog_screen.h"

#include "base/detached.h"
#include "core/arabic_catalog.h"
#include "base/async.h"
#include "core/catalog_section_label.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_field.h"
#include "core/desktop_shortcuts.h"
#include "core/loc.h"
#include "core/locale_scope.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "screens/catalog_filter_sheet.h"
#include "services/canonical_library_service.h"
#include "services/telemetry_service.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/apple_interactive_wrapper.h"
#include "widgets/catalog/book_card_list.h"
#include "widgets/catalog/book_row_item.h"
#include "widgets/catalog/catalog_app_bar.h"
#include "widgets/catalog/catalog_empty_state.h"
#include "widgets/catalog/catalog_pill.h"
#include "widgets/catalog/catalog_style.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/zq_skeleton_list.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Shared by all screens of the process and read at each text change, so a new value also reaches
// screens that are already open.
int g_debounceMs = BookCatalogScreen::kDebounceMs;

constexpr int kSideMargin = 20;

QString number(qsizetype n) { return ArabicCatalog::number(QString::number(n)); }

// The small rounded tag naming the chosen filters.
class FilterTag : public ZQText {
public:
    explicit FilterTag(QWidget *parent)
        : ZQText(QString(), [this] { return ArabicCatalog::ui(CatalogStyle::ink(this), 12, 600); }, parent)
    {
        setMaxLines(1);
        setContentsMargins(10, 2, 10, 2);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The painter has its own scope so that it ends before ZQText paints: two painters may
            // not be active on one widget at once.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(ZQColors::surfaceSubtle(CatalogStyle::dark(this)));
            // Half a pixel inwards keeps the smoothed edge inside the widget. A 60 by 20 tag gives
            // a 59 by 19 box with radius 9.5, so its ends are fully round.
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        ZQText::paintEvent(event);
    }
};

// The error panel of a failed load: icon, message and the retry button.
QWidget *buildErrorPanel(QWidget *parent, ZQText **message, ZQButton **retry)
{
    auto *panel = new QWidget(parent);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // One part of stretch above and two below place the content a third of the way down the spare
    // height.
    column->addStretch(1);
    auto *icon = new ZQIconView(QStringLiteral("error_outline"), 44, std::nullopt, panel);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    *message = new ZQText(QString(), [panel] { return ArabicCatalog::ui(CatalogStyle::ink(panel), 15, 600); }, panel);
    (*message)->setAlignment(Qt::AlignHCenter);
    column->addWidget(*message, 0, Qt::AlignHCenter);
    *retry = new ZQButton(ZQButton::Variant::Filled, Loc::trAr(QStringLiteral("tryAgain")),
                          QStringLiteral("refresh_rounded"), panel);
    (*retry)->setStyleFn(CatalogStyle::button(ZQButton::Variant::Filled));
    column->addWidget(*retry, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return panel;
}
} // namespace

const QStringList &BookCatalogScreen::eraOptions()
{
    static const QStringList options = {QStringLiteral("Mutaqaddimin"), QStringLiteral("Ashab Al-Wujuh"),
                                        QStringLiteral("Muta'akhkhirin")};
    return options;
}

const QStringList &BookCatalogScreen::textTypeOptions()
{
    static const QStringList options = {QStringLiteral("Asal Mazhab"), QStringLiteral("Matan"), QStringLiteral("Syarah"),
                                        QStringLiteral("Hasyiyah")};
    return options;
}

const QStringList &BookCatalogScreen::deathPeriodOptions()
{
    // Taken from the service whose filterBooks() receives the chosen period, so the spelling is
    // kept in one place.
    static const QStringList options = {
        QString::fromUtf16(CanonicalLibraryService::kBandSalaf), QString::fromUtf16(CanonicalLibraryService::kBandMutaqaddimin),
        QString::fromUtf16(CanonicalLibraryService::kBandMutaakhkhirin), QString::fromUtf16(CanonicalLibraryService::kBandMuashir)};
    return options;
}

void BookCatalogScreen::setDebounceMsForTests(int ms) { g_debounceMs = ms; }

// Creates all widgets before the first refresh(), which uses them without null checks. The load is
// started last, because it calls refresh() as well.
BookCatalogScreen::BookCatalogScreen(std::optional<AgentModel> agent, QWidget *parent)
    : QWidget(parent), m_agent(std::move(agent))
{
    setObjectName(QStringLiteral("BookCatalogScreen"));
    CatalogStyle::makePage(this);
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        // Read when the timer fires, so it is the latest text. Until then m_query still holds the
        // query the shown list was filtered with.
        m_query = m_search->text().trimmed();
        applyFilters();
    });

    auto *content = new QWidget;
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_appBar = new CatalogAppBar(content);
    m_appBar->setTitle(QStringLiteral("فهرس الكتب"), [this] {
        return ScholarlyFonts::scheherazadeNew({.color = CatalogStyle::ink(this), .fontSize = 26, .fontWeight = 700});
    });
    m_clearAction = new ZQButton(ZQButton::Variant::Text, Loc::trAr(QStringLiteral("ui_ae4f9663d7")), QString(), content);
    m_clearAction->setStyleFn(CatalogStyle::button(ZQButton::Variant::Text));
    connect(m_clearAction, &QAbstractButton::clicked, this, &BookCatalogScreen::clearFilters);
    m_appBar->addAction(m_clearAction);
    root->addWidget(m_appBar);

    auto *header = new QWidget(content);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(kSideMargin, 4, kSideMargin, 8);
    headerColumn->setSpacing(12);
    m_search = new ZQTextField(header);
    m_search->setObjectName(QStringLiteral("catalogSearch"));
    m_search->setHint(QStringLiteral("ابحث بعنوان الكتاب أو المؤلف أو المحقق أو الناشر"));
    m_search->setLeadingIcon(QStringLiteral("search_rounded"));
    connect(m_search, &ZQTextField::textChanged, this, &BookCatalogScreen::onSearchChanged);
    connect(m_search, &ZQTextField::cleared, this, &BookCatalogScreen::clearSearch);
    headerColumn->addWidget(m_search);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    m_chipFace = new CatalogPill(CatalogPill::Kind::Chip, QString(), true, 36);
    // The chip has two roles: with filters active a press clears them, otherwise it only names the
    // full list and a press does nothing.
    m_chip = CatalogPill::pressable(m_chipFace, [this] {
        if (hasActiveFilters())
            clearFilters();
    }, 0.94, true);
    chips->addWidget(m_chip);
    chips->addStretch(1);
    m_filterButton = new ZQButton(ZQButton::Variant::Outlined, Loc::trAr(QStringLiteral("ui_d7decf1aa2")),
                                  QStringLiteral("tune_rounded"), header);
    m_filterButton->setStyleFn(CatalogStyle::compactOutlined());
    connect(m_filterButton, &QAbstractButton::clicked, this, [this] { zq::runDetached(showFilterSheet()); });
    chips->addWidget(m_filterButton);
    headerColumn->addLayout(chips);

    m_resultsRow = new QWidget(header);
    auto *results = new QHBoxLayout(m_resultsRow);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(8);
    m_results = new ZQText(QString(), [this] { return ArabicCatalog::ui(CatalogStyle::ink(this), 14, 600); }, m_resultsRow);
    m_results->setMaxLines(1);
    m_results->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    results->addWidget(m_results, 1);
    m_tag = new FilterTag(m_resultsRow);
    results->addWidget(m_tag, 0, Qt::AlignVCenter);
    headerColumn->addWidget(m_resultsRow);
    root->addWidget(header);

    m_body = new QStackedWidget(content);
    m_skeleton = new QWidget(m_body);
    // Placeholders fill what height there is and are cut below it: their
    // column is no minimum of the page, whose list scrolls.
    m_skeleton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto *placeholders = new QVBoxLayout(m_skeleton);
    placeholders->setContentsMargins(kSideMargin, 4, kSideMargin, 0);
    placeholders->setSpacing(8);
    for (int i = 0; i < kSkeletonCount; ++i)
        placeholders->addWidget(new ZQSkeletonCard(kSkeletonHeight, m_skeleton));
    placeholders->addStretch(1);
    m_body->addWidget(m_skeleton);

    ZQButton *retry = nullptr;
    // Hands back the message view, kept for refresh() to fill, and the retry button, needed only
    // for the connection below.
    m_errorPanel = buildErrorPanel(m_body, &m_errorText, &retry);
    connect(retry, &QAbstractButton::clicked, this, [this] { zq::runDetached(loadCatalog()); });
    m_body->addWidget(m_errorPanel);

    m_list = new BookCardList(m_body);
    m_list->setSideMargin(kSideMargin);
    m_list->setTopMargin(4);
    m_list->setReadingMode(2 * kSideMargin);
    m_list->setAccessibleName(QStringLiteral("فهرس الكتب"));
    connect(m_list, &BookCardList::cardActivated, this, &BookCatalogScreen::openBookDetail);
    m_body->addWidget(m_list);

    m_empty = new CatalogEmptyState(QStringLiteral("search_off_rounded"), Loc::trAr(QStringLiteral("ui_022c202d54")),
                                    Loc::trAr(QStringLiteral("ui_6e35db0b1e")), m_body);
    auto *clearFace = new CatalogPill(CatalogPill::Kind::Outlined, Loc::trAr(QStringLiteral("ui_ae4f9663d7")), true, 44);
    m_emptyClear = CatalogPill::pressable(clearFace, [this] { clearFilters(); }, 0.975, false);
    m_empty->setAction(m_emptyClear);
    m_body->addWidget(m_empty);
    root->addWidget(m_body, 1);

    DesktopShortcuts::Callbacks keys;
    keys.onFind = [this] { m_search->lineEdit()->setFocus(Qt::ShortcutFocusReason); };
    // Escape clears a search first; with nothing to clear it goes back.
    keys.onEscape = [this] {
        // Both are tested because they differ while the debounce runs: new text is not yet in
        // m_query, and a query just erased by hand is still there.
        if (m_search->text().isEmpty() && m_query.isEmpty()) {
            Navigator::popPageOf(this);
            return;
        }
        clearSearch();
        // clearSearch() puts the focus into the field, so it is taken away only afterwards.
        m_search->lineEdit()->clearFocus();
    };
    auto *shortcuts = new DesktopShortcuts(content, keys, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(shortcuts);

    m_refresher = new PullToRefresh(m_body, [this] { return loadCatalog(); }, this);
    m_refresher->watch(m_list);

    // Only the widgets are brought up to date here, among them the filter tag with its section
    // label; the loaded books and the choices stay.
    LocaleScope::watch(this, [this] { refresh(); });
    // m_loading starts as true, so this first pass shows the skeleton.
    refresh();
    zq::runDetached(loadCatalog());
}

bool BookCatalogScreen::hasActiveFilters() const
{
    // The query is stored trimmed, so a field holding only spaces does not count as a filter.
    return !m_query.isEmpty() || m_section || m_era || m_textType || m_deathPeriod;
}

bool BookCatalogScreen::isSyafiiCatalog() const
{
    if (!m_agent)
        return true;
    // An absent catalogKey compares unequal to any text, so an agent without one is still judged
    // by its id and field.
    return m_agent->agentId == QLatin1String("fiqh_syafii") || m_agent->catalogKey == QStringLiteral("canonical_syafii")
        || m_agent->fieldId == QLatin1String("fiqh");
}

QString BookCatalogScreen::subtitle() const
{
    // Without a successful load there is no number to give, so the catalogue is named instead. A
    // reload keeps the old list, and with it the old count, until the new one arrives.
    QString text = m_allBooks ? Loc::trAr(QStringLiteral("bookCount"), {number(m_allBooks->size())})
                              : Loc::trAr(QStringLiteral("bookCatalog"));
    if (m_agent && !m_agent->titleArabic.isEmpty())
        text += QStringLiteral(" · ") + m_agent->titleArabic;
    return text;
}

QString BookCatalogScreen::resultsText() const
{
    if (!m_allBooks || !m_filtered)
        return {};
    return Loc::trAr(QStringLiteral("booksShown"), {number(m_filtered->size()), number(m_allBooks->size())});
}

QString BookCatalogScreen::filterTag() const
{
    QStringList parts;
    if (m_section)
        parts << sectionLabel(*m_section);
    // The toggles keep era and death period from being set together, so the tag has at most three
    // parts: section, one of those two, and text type.
    for (const auto &value : {m_era, m_textType, m_deathPeriod})
        if (value)
            parts << Loc::textAr(*value);
    return parts.join(QStringLiteral(" · "));
}

QString BookCatalogScreen::sectionLabel(const QString &section) const
{
    const QString label = CatalogSectionLabel::of(section);
    // Several sections may share one label ("الفقه الحنفي - المتون", "... - الشروح"):
    // those also show what follows the shared beginning.
    int sharing = 0;
    for (const QString &other : m_sections)
        if (CatalogSectionLabel::of(other) == label)
            ++sharing;
    // The count includes the section itself when it is one of m_sections, whose entries are
    // distinct. One match therefore means that no other section has this label.
    if (sharing < 2)
        return label;
    const QString trimmed = section.trimmed();
    for (const CatalogSectionLabel::Row &row : CatalogSectionLabel::rows()) {
        const QString prefix = QString::fromUtf16(row.prefix);
        // The first row whose prefix fits is used, so the order of the rows decides when several
        // would fit.
        if (!trimmed.startsWith(prefix))
            continue;
        QString rest = trimmed.mid(prefix.size());
        // The rest of the prefix's last word, then the separator.
        static const QRegularExpression lead(QStringLiteral("^\\S*[\\s\\-:–—]*"));
        // A prefix may stop inside a word. With the prefix "Fiqh Hanaf", the section "Fiqh Hanafi
        // - Matn" leaves "i - Matn", and removing "i - " gives "Matn". The anchor matters because
        // remove() takes out every match, not just the first.
        rest.remove(lead);
        // Nothing is left when the section ends with the prefix's last word; the plain label is
        // then all there is to show.
        return rest.isEmpty() ? label : label + QStringLiteral(" · ") + rest.trimmed();
    }
    return label;
}

void BookCatalogScreen::onSearchChanged()
{
    // start() restarts a running timer, so with the default delay the filter runs 180 ms after the
    // last change, not after the first.
    m_debounce.start(g_debounceMs);
}

void BookCatalogScreen::applyFilters()
{
    // Before a list is loaded only the widgets are updated; the choices are kept and take effect
    // when loadCatalog() calls this. A filter that is not set is passed as an empty string.
    if (m_allBooks)
        m_filtered = CanonicalLibraryService::filterBooks(*m_allBooks, m_query, m_deathPeriod.value_or(QString()),
                                                          m_era.value_or(QString()), m_section.value_or(QString()),
                                                          m_textType.value_or(QString()));
    refresh();
}

void BookCatalogScreen::refresh()
{
    m_appBar->setSubtitle(subtitle());
    m_clearAction->setVisible(hasActiveFilters());
    const bool active = hasActiveFilters();
    m_chipFace->setText(Loc::trAr(active ? QStringLiteral("ui_c0c96d1d9a") : QStringLiteral("allBooks")));
    m_chipFace->setSelected(!active);
    m_chip->setAccessibleName(m_chipFace->text());
    // Follows the applied query rather than the raw text, so the field becomes clearable only once
    // the debounce has run.
    m_search->setClearable(!m_query.isEmpty(), QStringLiteral("مسح البحث"));

    // A reload keeps the old lists, so m_loading has to be asked too, or their counts would stand
    // above the skeleton.
    const bool listed = !m_loading && m_allBooks && m_filtered;
    m_resultsRow->setVisible(listed);
    m_results->setText(resultsText());
    const QString tag = filterTag();
    m_tag->setText(tag);
    m_tag->setVisible(!tag.isEmpty());

    // The order of the cases matters: loading comes before everything else, and an error comes
    // before books kept from an earlier load.
    if (m_loading) {
        m_body->setCurrentWidget(m_skeleton);
    } else if (m_error) {
        m_errorText->setText(*m_error);
        m_body->setCurrentWidget(m_errorPanel);
    } else if (m_filtered && !m_filtered->isEmpty()) {
        QList<BookIdentityCard> cards;
        cards.reserve(m_filtered->size());
        for (const CanonicalBookPresentation &book : *m_filtered)
            cards << BookRowItem::card(book);
        // Many refreshes change only labels or the loading state; equal cards are then not handed
        // to the list again.
        if (cards != m_list->cards())
            m_list->setCards(std::move(cards));
        m_body->setCurrentWidget(m_list);
    } else {
        // With no filter active the catalogue itself is empty, and clearing would bring nothing
        // back.
        m_emptyClear->setVisible(active);
        m_body->setCurrentWidget(m_empty);
    }
    emit changed();
}

QWidget *BookCatalogScreen::currentBody() const { return m_body->currentWidget(); }

QCoro::Task<void> BookCatalogScreen::loadCatalog()
{
    QPointer<BookCatalogScreen> self(this);
    // Each call takes the next number. If load 1 is still waiting when a retry starts load 2,
    // m_generation is 2, and load 1 later leaves without touching the state.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    // Shows the skeleton before the wait begins.
    refresh();

    std::optional<QList<CanonicalBookPresentation>> books;
    try {
        auto &service = CanonicalLibraryService::instance();
        QCoro::Task<QList<CanonicalBookPresentation>> read =
            m_agent ? service.loadCatalogForAgent(m_agent->catalogKey.value_or(QString()), m_agent->agentId, m_agent->fieldId)
                    : service.loadSyafiiCatalog();
        // The wait is limited to 15000 ms. An exception from the read or from the timeout ends in
        // the same catch, where books stays empty and so marks the failure.
        QList<CanonicalBookPresentation> list = co_await zq::withTimeoutOrThrow(std::move(read), kLoadLimitMs);
        books = std::move(list);
    } catch (...) {
        qWarning().noquote() << "[BookCatalogScreen] The catalogue could not be read:"
                             << describeException(std::current_exception());
    }
    // self must be tested first: the screen may have been deleted during the wait, and
    // m_generation is then no longer there to read.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    // A failed reload leaves m_allBooks, m_filtered and the choices as they were; only the message
    // is set, and the error panel takes the body.
    if (!books) {
        m_error = Loc::trAr(QStringLiteral("catalogLoadFailed"));
        refresh();
        co_return;
    }
    QSet<QString> sections;
    bool eras = false;
    bool types = false;
    for (const CanonicalBookPresentation &book : *books) {
        // Sections are collected trimmed, so two spellings that differ only in outer spaces become
        // one entry, and blank ones are left out.
        if (book.section() && !book.section()->trimmed().isEmpty())
            sections.insert(book.section()->trimmed());
        // Each flag becomes true as soon as one book has a label that is not empty, and then stays
        // so for the rest of the loop.
        eras = eras || (book.eraLabel() && !book.eraLabel()->isEmpty());
        types = types || (book.textTypeLabel() && !book.textTypeLabel()->isEmpty());
    }
    // Moved only now, since the loop above still reads books.
    m_allBooks = std::move(books);
    m_sections = QStringList(sections.begin(), sections.end());
    // A QSet has no fixed order, so sorting gives the same sequence after every load.
    std::sort(m_sections.begin(), m_sections.end());
    m_hasEraLabels = eras;
    m_hasTypeLabels = types;
    // Applies the query and choices kept from before the load to the new list, and refreshes the
    // widgets.
    applyFilters();
}

void BookCatalogScreen::toggleSection(const QString &section)
{
    // With nothing chosen, "A" sets A; a second "A" clears it, while "B" would replace it. An
    // empty optional never equals a string, so the first press always sets.
    m_section = m_section == section ? std::nullopt : std::optional<QString>(section);
    applyFilters();
}

void BookCatalogScreen::toggleEra(const QString &era)
{
    m_era = m_era == era ? std::nullopt : std::optional<QString>(era);
    // Era and death period exclude each other: choosing one drops the other, here and in
    // toggleDeathPeriod().
    m_deathPeriod.reset();
    applyFilters();
}

void BookCatalogScreen::toggleTextType(const QString &type)
{
    m_textType = m_textType == type ? std::nullopt : std::optional<QString>(type);
    applyFilters();
}

void BookCatalogScreen::toggleDeathPeriod(const QString &period)
{
    m_deathPeriod = m_deathPeriod == period ? std::nullopt : std::optional<QString>(period);
    m_era.reset();
    applyFilters();
}

void BookCatalogScreen::clearSearch()
{
    // A timer still running from the last keystroke would otherwise filter once more after the
    // clearing.
    m_debounce.stop();
    {
        // Holds back textChanged during setText(), which would start the debounce again through
        // onSearchChanged(). The query is cleared directly below instead.
        const QSignalBlocker quiet(m_search);
        m_search->setText(QString());
    }
    m_query.clear();
    applyFilters();
    m_search->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void BookCatalogScreen::clearFilters()
{
    // All choices are reset before the one applyFilters() at the end, so the list is filtered
    // once. Unlike clearSearch(), this leaves the focus where it is.
    m_debounce.stop();
    {
        const QSignalBlocker quiet(m_search);
        m_search->setText(QString());
    }
    m_query.clear();
    m_section.reset();
    m_era.reset();
    m_textType.reset();
    m_deathPeriod.reset();
    applyFilters();
}

void BookCatalogScreen::openBookDetail(int shownIndex)
{
    // The index counts within the filtered list, in the order refresh() built the cards, not
    // within the whole catalogue.
    if (!m_filtered || shownIndex < 0 || shownIndex >= m_filtered->size())
        return;
    // The arguments hold copies of the book and the agent, so they stay valid when a later filter
    // or load replaces m_filtered.
    QVariantMap arguments{{QStringLiteral("book"), QVariant::fromValue(m_filtered->at(shownIndex))}};
    if (m_agent)
        arguments.insert(QStringLiteral("agent"), QVariant::fromValue(*m_agent));
    zq::runDetached(NavigationGuard::safePushNamed(this, QStringLiteral("/book_detail"), arguments));
}

QCoro::Task<void> BookCatalogScreen::showFilterSheet()
{
    QPointer<BookCatalogScreen> self(this);
    AdaptiveSheetOptions options;
    options.backgroundColor = ZQColors::raised(CatalogStyle::dark(this));
    options.isScrollControlled = true;
    AdaptiveSheetBuilder builder = [self](AdaptiveSheet *sheet) -> QWidget * {
        // The builder holds the guarded pointer rather than this, so if the screen is deleted
        // before it runs, it returns no content instead of using a dead screen.
        return self ? new CatalogFilterSheet(self, sheet) : nullptr;
    };
    co_await showAdaptiveSheetValue(this, std::move(builder), options);
}
