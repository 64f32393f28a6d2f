/*
 * Shows one book as a card and lets the user copy its citation or keep it as a note. The
 * constructor builds the page once from m_book, then starts checkIfSaved in the background to
 * learn whether the note exists. toggleSave writes or removes two records, a research note and a
 * bookmark, which share one id and are built by the static functions researchNoteFor and noteFor.
 * m_saved and m_busy carry the state between these coroutines, and showSaved has to follow a
 * change of m_saved so that the button matches it.
 */
#include "screens/book_detail_screen.h"

#include "base/detached.h"
#include "core/arabic_catalog.h"
#include "base/async.h"
#include "core/catalog_section_label.h"
#include "core/date_time.h"
#include "core/design/zq_button.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "core/locale_scope.h"
#include "services/bookmark_service.h"
#include "services/research_notes_service.h"
#include "services/telemetry_service.h"
#include "widgets/app_snack_bar.h"
#include "widgets/catalog/book_card_texts.h"
#include "widgets/catalog/book_facts_card.h"
#include "widgets/catalog/book_stat_strip.h"
#include "widgets/catalog/book_title_block.h"
#include "widgets/catalog/catalog_app_bar.h"
#include "widgets/catalog/catalog_style.h"
#include "widgets/haptics.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Goes into both records of a saved book: as a tag of the research note and as the field name of
// the bookmark. The bytes are UTF-8, hence QString::fromUtf8 where it is read.
constexpr const char *kBookCardTag = "بطاقة كتاب";
}

BookDetailScreen::BookDetailScreen(CanonicalBookPresentation book, std::optional<AgentModel> agent, QWidget *parent)
    : QWidget(parent), m_book(std::move(book)), m_agent(std::move(agent)), m_notes(std::make_unique<ResearchNotesService>())
{
    setObjectName(QStringLiteral("BookDetailScreen"));
    CatalogStyle::makePage(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_appBar = new CatalogAppBar(this);
    m_appBar->setTitle(QStringLiteral("بطاقة الكتاب"), [this] { return ArabicCatalog::ui(CatalogStyle::ink(this), 20, 700); });
    root->addWidget(m_appBar);

    QScrollArea *scroll = zqVerticalScrollArea(this, 0);
    root->addWidget(scroll, 1);
    auto *body = new QWidget;
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(20, 8, 20, 32);
    auto *columnHost = new QWidget(body);
    // In a wide window the column stops growing at this width and the surrounding layout centres
    // it.
    columnHost->setMaximumWidth(kMaxContentWidth);
    centre->addWidget(columnHost, 1);
    auto *column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_copy = new ZQButton(ZQButton::Variant::Filled, QStringLiteral("نسخ الإحالة"), QStringLiteral("content_copy_rounded"));
    m_copy->setStyleFn(CatalogStyle::button(ZQButton::Variant::Filled));
    m_save = new ZQButton(ZQButton::Variant::Outlined, QString(), QString());
    m_save->setStyleFn(CatalogStyle::button(ZQButton::Variant::Outlined));
    connect(m_copy, &QAbstractButton::clicked, this, &BookDetailScreen::copyCitation);
    connect(m_save, &QAbstractButton::clicked, this, [this] { zq::runDetached(toggleSave()); });
    // Fills in the text and icon that m_save was created without. m_saved is still false here, so
    // the button starts by offering to save.
    showSaved();

    BookTitleBlock::Texts texts;
    if (m_book.section())
        texts.section = CatalogSectionLabel::of(*m_book.section());
    texts.title = m_book.title();
    // A short title that differs from the full one only by outer spaces is left out, so the same
    // words do not appear twice in the block.
    if (m_book.shortTitle() && m_book.shortTitle()->trimmed() != m_book.title().trimmed())
        texts.shortTitle = *m_book.shortTitle();
    texts.author = ArabicCatalog::authorName(m_book.author());
    auto *titleBlock = new BookTitleBlock(texts, m_copy, m_save, columnHost);
    column->addWidget(titleBlock);
    column->addWidget(new BookStatStrip(BookCardTexts::stats(m_book), columnHost));
    auto *classification = new BookFactsCard(Loc::trAr(QStringLiteral("bookClassification")),
                                             BookCardTexts::classification(m_book), false, columnHost);
    column->addWidget(classification);
    column->addWidget(new BookFactsCard(QStringLiteral("بيانات الطبعة"), BookCardTexts::edition(m_book), false, columnHost));
    column->addWidget(new ZQText(
        QStringLiteral("بيانات الطبعة منقولة من بطاقة الكتاب في مصدره الرقمي، وما لم يُذكر فيها تُرك فارغًا ولم "
                       "يُخمَّن. وذِكرُ اسم المحقق لا يعني أن Zarqelin راجع النص."),
        [this] { return ArabicCatalog::ui(CatalogStyle::secondary(this), 12); }, columnHost));
    column->addStretch(1);
    // The scroll area takes ownership of body, which was made without a parent. Qt wants the
    // layout in place before this call, so it comes after the column is filled.
    scroll->setWidget(body);

    // The section label follows the interface language, in the title block
    // and in the classification.
    LocaleScope::watch(this, [this, titleBlock, column, classification]() mutable {
        if (m_book.section() && titleBlock->sectionView())
            titleBlock->sectionView()->setText(CatalogSectionLabel::of(*m_book.section()));
        // The facts are computed when a card is built, so a language change needs a new card
        // rather than a new text on the old one.
        auto *fresh = new BookFactsCard(Loc::trAr(QStringLiteral("bookClassification")),
                                        BookCardTexts::classification(m_book), false, classification->parentWidget());
        // replaceWidget hands back the old layout item, which now belongs to the caller, but
        // leaves the old widget alive; the two are therefore disposed of separately.
        delete column->replaceWidget(classification, fresh);
        classification->deleteLater();
        // The lambda is mutable so that it can remember the current card. Otherwise a second
        // language change would look for the first card, which is no longer in the layout.
        classification = fresh;
    });
    zq::runDetached(checkIfSaved());
}

// Defined here because the header only forward declares ResearchNotesService, and destroying the
// unique_ptr needs the complete type.
BookDetailScreen::~BookDetailScreen() = default;

QString BookDetailScreen::noteId() const { return QStringLiteral("book_") + m_book.id(); }

void BookDetailScreen::showSaved()
{
    m_save->setText(m_saved ? QStringLiteral("إزالة من الملاحظات") : QStringLiteral("حفظ في الملاحظات"));
    m_save->setIconName(m_saved ? QStringLiteral("bookmark") : QStringLiteral("bookmark_add_outlined"));
    emit savedChanged();
}

void BookDetailScreen::copyCitation()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(BookCardTexts::citation(m_book));
    Haptics::selectionClick();
    AppSnackBar::success(this, Loc::trAr(QStringLiteral("ui_e150b5de89")));
}

QCoro::Task<void> BookDetailScreen::checkIfSaved()
{
    QPointer<BookDetailScreen> self(this);
    const QString id = noteId();
    try {
        QCoro::Task<bool> ask = BookmarkService::instance().isBookmarked(id);
        const std::optional<bool> saved = co_await zq::withTimeout(std::move(ask), kStepLimitMs);
        // An empty optional means no answer came within the limit. An answer that arrives while a
        // save or removal runs is dropped as well, since it may describe the state before that
        // operation.
        if (self && saved && !self->m_busy) {
            self->m_saved = *saved;
            self->showSaved();
        }
    } catch (...) {
        // Not knowing leaves the card as not saved.
    }
}

AgentModel BookDetailScreen::resolveTargetAgent(const std::optional<AgentModel> &agent)
{
    if (agent)
        return *agent;
    const QList<AgentModel> table = AgentModel::defaultAgents();
    // The first row that meets either condition wins, so the order of the table decides when
    // several do.
    for (const AgentModel &a : table)
        if (a.catalogKey == QStringLiteral("canonical_syafii") || a.agentId == QLatin1String("fiqh"))
            return a;
    // QList::value gives a default-constructed agent when the table is empty, where indexing would
    // be invalid.
    return table.value(0);
}

ResearchNote BookDetailScreen::researchNoteFor(const CanonicalBookPresentation &book, const AgentModel &target,
                                               const zq::DateTime &now)
{
    ResearchNote note;
    // Must be built just as in noteId, which the lookup and the removal use: a book with id 42 is
    // stored as book_42.
    note.id = QStringLiteral("book_") + book.id();
    note.agentId = target.agentId;
    note.agentTitle = target.title();
    note.title = book.title();
    note.excerpt = BookCardTexts::noteSentence(book);
    note.bookTitle = book.title();
    // Without a known number of volumes the field stays empty instead of showing a zero.
    if (book.volumesCount())
        note.bookVolume = QString::number(*book.volumesCount());
    note.tags << QString::fromUtf8(kBookCardTag);
    if (book.textTypeLabel())
        note.tags << *book.textTypeLabel();
    if (book.eraLabel())
        note.tags << *book.eraLabel();
    note.createdAt = now;
    return note;
}

BookmarkModel BookDetailScreen::noteFor(const CanonicalBookPresentation &book, const AgentModel &target,
                                        const zq::DateTime &now)
{
    BookmarkModel::Fields f;
    f.id = QStringLiteral("book_") + book.id();
    f.title = book.title();
    f.agentId = target.agentId;
    f.agentTitle = target.title();
    f.fieldName = QString::fromUtf8(kBookCardTag);
    // An agent without a field still needs one on the bookmark, so it is filed under fiqh.
    f.fieldId = target.fieldId.isEmpty() ? QStringLiteral("fiqh") : target.fieldId;
    f.arabicExcerpt = book.title();
    f.fullAnswer = BookCardTexts::noteSentence(book);
    f.bookReference = book.title();
    f.pageNumber = QString();
    f.author = book.author();
    f.createdAt = now;
    f.documentKind = BookmarkDocumentKind::bookReference;
    f.verificationStatus = BookmarkVerificationStatus::needsReview;
    return BookmarkModel(std::move(f));
}

QCoro::Task<void> BookDetailScreen::toggleSave()
{
    if (m_busy)
        co_return;
    // Set before the first suspension, so a second press that arrives during an await already sees
    // it and returns.
    m_busy = true;
    QPointer<BookDetailScreen> self(this);
    // The direction is chosen once; the steps, the log message and the final state all follow this
    // copy.
    const bool removing = m_saved;
    const QString id = noteId();
    bool done = false;
    try {
        if (removing) {
            // The bookmark comes second in both directions. checkIfSaved asks only for the
            // bookmark, so when the research step fails, what it would answer has not changed.
            QCoro::Task<void> dropResearch = m_notes->deleteNote(id);
            // The throwing variant sends a timeout into the same catch as a failed step. With two
            // steps of up to 10000 ms each, the button can stay busy for about 20 seconds.
            co_await zq::withTimeoutOrThrow(std::move(dropResearch), kStepLimitMs);
            QCoro::Task<void> dropNote = BookmarkService::instance().deleteBookmark(id);
            co_await zq::withTimeoutOrThrow(std::move(dropNote), kStepLimitMs);
        } else {
            const AgentModel target = resolveTargetAgent(m_agent);
            // One timestamp serves both records, so their creation times are equal.
            const zq::DateTime now = zq::DateTime::now();
            QCoro::Task<void> keepResearch = m_notes->saveNote(researchNoteFor(m_book, target, now));
            co_await zq::withTimeoutOrThrow(std::move(keepResearch), kStepLimitMs);
            QCoro::Task<void> keepNote = BookmarkService::instance().addBookmark(noteFor(m_book, target, now));
            co_await zq::withTimeoutOrThrow(std::move(keepNote), kStepLimitMs);
        }
        done = true;
    } catch (...) {
        qWarning().noquote() << "[BookDetailScreen]" << (removing ? "Removing" : "Saving")
                             << "the book note failed:" << describeException(std::current_exception());
    }
    if (!self)
        co_return;
    m_busy = false;
    // After a failure m_saved keeps its old value, so the button offers the same action again.
    if (!done) {
        AppSnackBar::error(this, Loc::trAr(QStringLiteral("saveFailed")));
        co_return;
    }
    m_saved = !removing;
    showSaved();
    if (removing) {
        AppSnackBar::show(this, Loc::trAr(QStringLiteral("bookmarkDeleted")));
    } else {
        Haptics::mediumImpact();
        AppSnackBar::success(this, Loc::trAr(QStringLiteral("savedSuccess")));
    }
}
