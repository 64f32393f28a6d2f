/*
 * Builds a scrolling card for one book and lets the reader copy its citation or save it as a note.
 * The constructor lays the page out once from its own copy of the book; the tiles and rows come
 * from static functions that read just the book passed in. The copy button runs synchronously,
 * while the save button starts a detached coroutine that builds a note, waits for the write under
 * a time limit and then reports success. The note's id carries the book's number, so bookIdOfNote
 * can later trace a note back to its book.
 */
#include "screens/zarqelin_book_detail_page.h"

#include "base/detached.h"
#include "core/arabic_catalog.h"
#include "base/async.h"
#include "services/telemetry_service.h"
#include "core/design/zq_button.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "widgets/app_snack_bar.h"
#include "widgets/catalog/book_title_block.h"
#include "widgets/catalog/catalog_app_bar.h"
#include "widgets/catalog/catalog_style.h"
#include "widgets/catalog/library_book_texts.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/date_time.h"
#include "models/bookmark_model.h"
#include "services/auth_service.h"
#include "services/bookmark_service.h"

namespace {
// Written by noteFor and checked by bookIdOfNote. Changing it would make notes already stored
// under the old value unrecognisable as notes of this card.
constexpr const char *kLibraryNoteAgent = "pustaka_turats";

QString notStated() { return QString::fromUtf16(LibraryBookTexts::kNotStated); }

// Drops the leading mark and its space, two characters, because the tile's caption already says
// that the figure is a death date: "ت 728" becomes "728". A label without that prefix comes back
// unchanged.
QString withoutDeathMark(QString label)
{
    if (label.startsWith(QStringLiteral("ت ")))
        label.remove(0, 2);
    return label;
}
} // namespace

ZarqelinBookDetailPage::ZarqelinBookDetailPage(ZarqelinBook book, QWidget *parent)
    : QWidget(parent), m_book(std::move(book))
{
    setObjectName(QStringLiteral("ZarqelinBookDetailPage"));
    CatalogStyle::makePage(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_appBar = new CatalogAppBar(this);
    m_appBar->setTitle(QStringLiteral("بطاقة الكتاب"),
                       [this] { return ArabicCatalog::ui(CatalogStyle::ink(this), 20, 700); });
    root->addWidget(m_appBar);

    QScrollArea *scroll = zqVerticalScrollArea(this, 0);
    root->addWidget(scroll, 1);
    // Has no parent until setWidget at the end of the constructor, where the scroll area takes
    // ownership of it.
    auto *body = new QWidget;
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(20, 8, 20, 32);
    auto *columnHost = new QWidget(body);
    // The column takes the free width up to this cap and the two stretches share the rest. On a
    // page 1000 wide the margins leave 960, so the column gets 760 and each side 100.
    columnHost->setMaximumWidth(kMaxContentWidth);
    centre->addStretch(0);
    centre->addWidget(columnHost, 1);
    centre->addStretch(0);
    auto *column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_copy = new ZQButton(ZQButton::Variant::Filled, QStringLiteral("نسخ الإحالة"), QStringLiteral("content_copy_rounded"));
    m_copy->setStyleFn(CatalogStyle::button(ZQButton::Variant::Filled));
    m_save = new ZQButton(ZQButton::Variant::Outlined, QStringLiteral("حفظ في الملاحظات"),
                          QStringLiteral("bookmark_add_outlined"));
    m_save->setStyleFn(CatalogStyle::button(ZQButton::Variant::Outlined));
    connect(m_copy, &QAbstractButton::clicked, this, &ZarqelinBookDetailPage::copyCitation);
    // The click handler cannot await, so the task runs detached and its bool result is dropped
    // here; callers that need the outcome await saveAsNote themselves.
    connect(m_save, &QAbstractButton::clicked, this, [this] { zq::runDetached(saveAsNote()); });

    BookTitleBlock::Texts texts;
    if (!m_book.section.isEmpty())
        texts.section = m_book.section;
    texts.title = m_book.title;
    texts.author = ArabicCatalog::authorName(m_book.author);
    column->addWidget(new BookTitleBlock(texts, m_copy, m_save, columnHost));
    column->addWidget(new BookStatStrip(statsFor(m_book), columnHost));
    column->addWidget(new BookFactsCard(QStringLiteral("بيانات الطبعة"), editionFacts(m_book), true, columnHost));

    auto *note = new ZQText(
        QStringLiteral("بيانات الطبعة منقولة من بطاقة الكتاب في مصدره الرقمي، وما لم يُذكر فيها تُرك فارغًا ولم "
                       "يُخمَّن. وذِكرُ اسم المحقق لا يعني أن Zarqelin راجع النص."),
        [this] { return ArabicCatalog::ui(CatalogStyle::secondary(this), 12); }, columnHost);
    column->addWidget(note);
    // The same test sets the verification status in noteFor, so a book that shows this warning is
    // also saved as needing review.
    if (m_book.needsMetadataReview()) {
        auto *warning = new ZQText(QStringLiteral("في بيانات هذه الطبعة ما يحتاج إلى مراجعة؛ فتحقق منها في المصدر."),
                                   [this] { return ArabicCatalog::ui(CatalogStyle::ink(this), 12, 600); }, columnHost);
        warning->setObjectName(QStringLiteral("reviewWarning"));
        column->addWidget(warning);
    }
    column->addStretch(1);
    scroll->setWidget(body);
}

// Yields from zero to three tiles, in the order volumes, pages, death. A figure that its helper
// does not accept gets no tile, rather than an empty one.
QList<BookStat> ZarqelinBookDetailPage::statsFor(const ZarqelinBook &book)
{
    QList<BookStat> stats;
    if (ArabicCatalog::volumes(book.volumes))
        stats.append({QStringLiteral("layers_outlined"), QStringLiteral("المجلدات"), ArabicCatalog::number(book.volumes.trimmed())});
    if (ArabicCatalog::pages(book.pages))
        stats.append({QStringLiteral("description_outlined"), QStringLiteral("الصفحات"), ArabicCatalog::number(book.pages.trimmed())});
    if (const auto death = LibraryBookTexts::deathLabel(book))
        stats.append({QStringLiteral("history_edu_rounded"), QStringLiteral("الوفاة"), withoutDeathMark(*death)});
    return stats;
}

// Editor, publisher and edition get a row even when blank, with the "not stated" text as the
// value, so the reader sees that the source is silent. The other four rows appear just when they
// hold something, which gives three to seven rows in all.
QList<BookFact> ZarqelinBookDetailPage::editionFacts(const ZarqelinBook &book)
{
    using LibraryBookTexts::has;
    const QString editor = book.editorName().trimmed();
    const QString publisher = book.publisher.trimmed();
    const QString edition = book.edition.trimmed();
    QList<BookFact> facts;
    facts.append({QStringLiteral("edit_outlined"), QStringLiteral("المحقق"), editor.isEmpty() ? notStated() : editor});
    if (has(book.supervision))
        facts.append({QStringLiteral("verified_user_outlined"), QStringLiteral("الإشراف"), book.supervision});
    facts.append({QStringLiteral("business_outlined"), QStringLiteral("الناشر"), publisher.isEmpty() ? notStated() : publisher});
    facts.append({QStringLiteral("bookmark_border_outlined"), QStringLiteral("الطبعة"),
                  edition.isEmpty() ? notStated() : ArabicCatalog::digits(edition)});
    if (has(book.bookKind))
        facts.append({QStringLiteral("menu_book_outlined"), QStringLiteral("نوع الكتاب"), book.bookKind});
    if (has(book.editionWarning))
        facts.append({QStringLiteral("warning_amber_rounded"), QStringLiteral("تنبيه"), book.editionWarning});
    // Shares its caption with the edition warning above; a book with both gets two separate rows,
    // told apart by their icons.
    if (has(book.editionNote()))
        facts.append({QStringLiteral("info_outline"), QStringLiteral("تنبيه"), book.editionNote()});
    return facts;
}

void ZarqelinBookDetailPage::copyCitation()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(LibraryBookTexts::clipboardText(m_book));
    AppSnackBar::success(this, QStringLiteral("تم نسخ الإحالة"));
}

// Takes the time as a parameter, so the same book and time give the same note. The section fills
// both the agent title and the field name.
BookmarkModel ZarqelinBookDetailPage::noteFor(const ZarqelinBook &book, const zq::DateTime &now)
{
    BookmarkModel::Fields f;
    // Microseconds are cut to milliseconds: book 42 saved at 1700000000123456 gets
    // "book_42_1700000000123". Saves in different milliseconds get different ids, so saving again
    // adds a note. The shape must stay in step with the pattern in bookIdOfNote.
    f.id = QStringLiteral("book_%1_%2").arg(book.id).arg(now.microsecondsSinceEpoch() / 1000);
    f.title = book.title;
    f.agentId = QString::fromLatin1(kLibraryNoteAgent);
    f.agentTitle = book.section;
    f.fieldName = book.section;
    f.fieldId = QStringLiteral("pustaka");
    f.arabicExcerpt = book.title;
    f.fullAnswer = LibraryBookTexts::citation(book);
    f.bookReference = book.title + QStringLiteral(" - ") + ArabicCatalog::authorName(book.author);
    f.pageNumber = ArabicCatalog::pages(book.pages).value_or(QString());
    f.author = book.author;
    f.createdAt = now;
    f.documentKind = BookmarkDocumentKind::bookReference;
    // A save from this card does not claim verification: the status is either needsReview or
    // unverified.
    f.verificationStatus = book.needsMetadataReview() ? BookmarkVerificationStatus::needsReview
                                                      : BookmarkVerificationStatus::unverified;
    return BookmarkModel(std::move(f));
}

std::optional<qint64> ZarqelinBookDetailPage::bookIdOfNote(const BookmarkModel &note)
{
    // "book_" + the book's number + "_" + the time of the save.
    static const QRegularExpression form(QStringLiteral("^book_(\\d+)_\\d+$"));
    // The agent is checked before the id, so a note from elsewhere is rejected even if its id has
    // the same shape.
    if (note.agentId() != QLatin1String(kLibraryNoteAgent))
        return std::nullopt;
    const QRegularExpressionMatch m = form.match(note.id());
    // Stays false when the pattern does not match, and toLongLong also leaves it false when the
    // digits overflow 64 bits. Both cases return no id instead of a misleading 0.
    bool ok = false;
    const qint64 id = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QCoro::Task<bool> ZarqelinBookDetailPage::saveAsNote()
{
    // The page can be closed while the write is pending. After the co_await, members must not be
    // touched unless this pointer is still set.
    QPointer<ZarqelinBookDetailPage> self(this);
    const BookmarkModel note = noteFor(m_book, zq::DateTime::now());
    const std::optional<CloudUser> account = AuthService().currentUser();
    // With nobody signed in, the note is still handed to the bookmark service, with no user id.
    const std::optional<QString> userId = account ? std::optional<QString>(account->uid) : std::nullopt;
    try {
        QCoro::Task<void> write = BookmarkService::instance().addBookmark(note, userId);
        // Waits at most 10000 ms; a timeout throws and so takes the same path as a failed write,
        // giving false and no success message.
        co_await zq::withTimeoutOrThrow(std::move(write), kSaveLimitMs);
    } catch (...) {
        // The card shows nothing; the error goes where unhandled asynchronous errors go.
        zq::handleAsyncError(std::current_exception());
        co_return false;
    }
    if (self)
        AppSnackBar::success(self, QStringLiteral("تم الحفظ في الملاحظات"));
    co_return true;
}
