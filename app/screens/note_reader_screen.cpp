/*
 * Turns one stored note into a scrollable reading page, with a fixed bar above it for going back,
 * copying and the menu. The note held in m_item is the single source: static helpers derive the
 * kind, title, assistant line and Markdown body from it, and build() lays them out afresh whenever
 * the note, the language or the brightness changes. Editing and deleting are coroutines started
 * from the menu. They wait on another page, a sheet or the bookmark service, so each keeps a
 * QPointer to the page and checks it before touching members again.
 */
#include "screens/note_reader_screen.h"

#include "core/design/app_theme.h"
#include "core/design/native_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "core/navigator.h"
#include "core/note_text.h"
#include "models/answer_shaping.h"
#include "screens/note_editor_sheet.h"
#include "services/bookmark_service.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_snack_bar.h"
#include "widgets/notes/bookmark_cards.h"
#include "widgets/notes/note_page_parts.h"
#include "widgets/page_brightness.h"
#include "widgets/round_icon_button.h"
#include "widgets/scholarly_answer.h"
#include "widgets/zq_popup_menu_item.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kReaderSidePadding = 24;

// One UTF-16 unit from U+0600 to U+06FF is enough; Arabic presentation forms, such as U+FEFB, lie
// outside the range and do not count. Empty text gives false. The answer picks only the font of a
// citation, as its direction is worked out separately from its words.
bool hasArabic(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

// One entry of the note menu: a label in the text colour.
QWidget *menuLabel(const QString &text, bool dark)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 24, 0);
    layout->addWidget(new ZQText(text, [dark] { return NativeFonts::outfit(ZQColors::ink(dark), 15, 500); }, row));
    return row;
}
} // namespace

// The order matters: build() ends by putting its content into m_scroll, so the scroll area has to
// exist first, and applyTexts() writes to the bar's title and buttons.
NoteReaderScreen::NoteReaderScreen(BookmarkModel note, QWidget *parent) : QWidget(parent), m_item(std::move(note))
{
    setObjectName(QStringLiteral("NoteReaderScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ZQColors::page(AppTheme::isDarkAt(this)));
    setPalette(pal);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 12, 8);
    bar->setSpacing(4);
    m_back = new RoundIconButton(QStringLiteral("arrow_back_rounded"), QString(), this);
    m_back->setObjectName(QStringLiteral("back"));
    // This style asks for the brightness each time it is called, because the bar is made once. The
    // styles in build() capture a fixed value instead and rely on being built again.
    m_pageTitle = new ZQText(QString(), [this] { return NativeFonts::outfit(ZQColors::ink(AppTheme::isDarkAt(this)), 18, 600); }, this);
    m_pageTitle->setMaxLines(1);
    m_copy = new RoundIconButton(QStringLiteral("content_copy_rounded"), QString(), this);
    m_copy->setObjectName(QStringLiteral("copy"));
    m_menu = new RoundIconButton(QStringLiteral("more_vert_rounded"), QString(), this);
    m_menu->setObjectName(QStringLiteral("menu"));
    bar->addWidget(m_back);
    bar->addSpacing(4);
    bar->addWidget(m_pageTitle, 1, Qt::AlignVCenter);
    bar->addWidget(m_copy);
    bar->addWidget(m_menu);
    column->addLayout(bar);
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
    connect(m_copy, &QAbstractButton::clicked, this, &NoteReaderScreen::copy);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on to its end
    // without an owner.
    connect(m_menu, &QAbstractButton::clicked, this, [this] { openMenu(); });

    m_scroll = zqVerticalScrollArea(this, 0);
    column->addWidget(m_scroll, 1);
    build();
    // Made for the brightness it is made in; made again in another.
    new PageBrightness(this, AppTheme::isDarkAt(this), [this](bool) { build(); });
    applyTexts();
    // A new language needs both calls, since the bar is kept and relabelled while the kind line
    // and the sources heading take their words when they are built.
    Loc::watch(this, [this] {
        applyTexts();
        build();
    });
}

// Book references and personal notes have fixed labels. An AI answer leaves the switch and takes
// the first name it has: the agent title without its AI prefix, then the field name, then the
// general study space label.
QString NoteReaderScreen::kindLabel(const BookmarkModel &note)
{
    switch (note.documentKind()) {
    case BookmarkDocumentKind::bookReference:
        return Loc::tr(QStringLiteral("bookReferenceLabel"));
    case BookmarkDocumentKind::personalNote:
        return Loc::tr(QStringLiteral("navSaved"));
    case BookmarkDocumentKind::aiAnswer:
        break;
    }
    if (!note.agentTitle().isEmpty())
        return BookmarkCards::withoutAiPrefix(note.agentTitle());
    if (!note.fieldName().isEmpty())
        return note.fieldName();
    return Loc::tr(QStringLiteral("studySpace"));
}

QString NoteReaderScreen::title(const BookmarkModel &note) { return BookmarkCards::displayTitle(note); }

QString NoteReaderScreen::assistantLine(const BookmarkModel &note)
{
    if (note.documentKind() != BookmarkDocumentKind::aiAnswer || note.agentTitle().isEmpty())
        return QString();
    const QString name = BookmarkCards::withoutAiPrefix(note.agentTitle());
    // The comparison ignores case and accepts a match anywhere: the name "Fiqh Guide" is dropped
    // under the title "Questions for my fiqh guide". A name left empty once its prefix is removed
    // is dropped too, because every string contains the empty one.
    if (title(note).toLower().contains(name.toLower()))
        return QString();
    return name;
}

// Only AI answers are reshaped for reading. Other notes show their full text as stored, or the
// Arabic excerpt when that text is empty.
QString NoteReaderScreen::body(const BookmarkModel &note)
{
    if (note.documentKind() == BookmarkDocumentKind::aiAnswer)
        return readableAiAnswerMarkdown(note.fullAnswer());
    return note.fullAnswer().isEmpty() ? note.arabicExcerpt() : note.fullAnswer();
}

void NoteReaderScreen::applyTexts()
{
    m_pageTitle->setText(Loc::tr(QStringLiteral("savedCollection")));
    m_back->setToolTip(Loc::tr(QStringLiteral("back")));
    m_copy->setTooltipText(Loc::tr(QStringLiteral("copyContentTooltip")));
    m_menu->setToolTip(Loc::tr(QStringLiteral("editNote")) + QStringLiteral(" / ") + Loc::tr(QStringLiteral("deleteNote")));
}

// Makes a whole new widget tree from m_item and swaps it in at the end. The view members are
// reassigned on the way, so pointers taken earlier from accessors such as titleView() do not refer
// to the new content.
void NoteReaderScreen::build()
{
    const bool dark = AppTheme::isDarkAt(this);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    // Nothing of its own to paint: a long body that grows below the screen
    // repaints nothing that is shown.
    content->setAttribute(Qt::WA_StaticContents);
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(kReaderSidePadding, 8, kReaderSidePadding, 40);
    auto *inner = new QWidget(content);
    inner->setAttribute(Qt::WA_StaticContents);
    // The width limit together with the stretches on both sides centres the column. With content
    // 1000 wide, the paddings leave 952, the column stops at 680 and each side gets 136 of the
    // remaining 272. On a narrow page the column takes all the width between the paddings.
    inner->setMaximumWidth(kMaxWidth);
    outer->addStretch(0);
    outer->addWidget(inner, 1);
    outer->addStretch(0);
    m_content = new QVBoxLayout(inner);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(10);

    m_kind = new ZQText(kindLabel(m_item), [dark] {
        return NativeFonts::outfit(ZQColors::secondaryText(dark), 13, 600, 1.4, 0.4);
    }, inner);
    m_content->addWidget(m_kind);

    const QString shownTitle = title(m_item);
    m_titleView = NotePageParts::title(shownTitle, NoteText::isRtlByWords(shownTitle), 26, dark, inner);
    m_titleView->setObjectName(QStringLiteral("noteTitle"));
    m_content->addWidget(m_titleView);

    const QString assistant = assistantLine(m_item);
    // Cleared first because the line is optional; otherwise assistantView() would keep pointing at
    // a label from the previous build when the new note has none.
    m_assistant = nullptr;
    if (!assistant.isEmpty()) {
        m_assistant = new ZQText(assistant, [dark] { return NativeFonts::outfit(ZQColors::secondaryText(dark), 15, 500); }, inner);
        m_assistant->setObjectName(QStringLiteral("assistantLine"));
        m_content->addWidget(m_assistant);
    }
    m_content->addSpacing(6);
    m_content->addWidget(NotePageParts::rule(inner));
    m_content->addSpacing(6);

    m_body = NotePageParts::body(body(m_item), dark, inner);
    m_content->addWidget(m_body);

    // Emptied for the same reason: the list must hold only the lines of this build, also when the
    // note has no citations.
    m_citations.clear();
    if (!m_item.citations().isEmpty()) {
        m_content->addSpacing(8);
        m_content->addWidget(NotePageParts::rule(inner));
        m_content->addSpacing(4);
        m_content->addWidget(new ZQText(Loc::tr(QStringLiteral("sourceReferences")), [dark] {
            return NativeFonts::outfit(ZQColors::ink(dark), 16, 600);
        }, inner));
        for (const AnswerCitation &citation : m_item.citations()) {
            const QString text = citation.display();
            const bool arabic = hasArabic(text);
            auto *line = new ZQText(text, [dark, arabic] {
                // A single Arabic character switches the entire line to the larger Scheherazade
                // New, so a mixed citation is not split between two fonts.
                if (!arabic)
                    return NativeFonts::outfit(ZQColors::secondaryText(dark), 14, std::nullopt, 1.5);
                ZQTextStyle s = NativeFonts::scheherazadeNew(ZQColors::secondaryText(dark), 18, 1.85);
                return s;
            }, inner);
            line->setTextDirection(NoteText::directionByWords(text));
            m_citations << line;
            m_content->addWidget(line);
        }
    }
    // Takes up spare height, so a short note stays at the top instead of being spread over the
    // page.
    m_content->addStretch(1);
    NotePageParts::replaceContent(m_scroll, content);
}

void NoteReaderScreen::copy()
{
    QGuiApplication::clipboard()->setText(noteClipboardText(m_item));
    AppSnackBar::success(this, Loc::tr(QStringLiteral("noteContentCopied")));
}

// Replaces the shown note only when the editor returns a saved one; closing it without saving
// leaves the page as it was. The page may be destroyed while the editor is open, hence the check
// before m_item is written.
QCoro::Task<void> NoteReaderScreen::edit()
{
    QPointer<NoteReaderScreen> self(this);
    const std::optional<BookmarkModel> edited = co_await NoteEditorSheet::show(this, m_item);
    if (!self || !edited)
        co_return;
    m_item = *edited;
    build();
}

QCoro::Task<void> NoteReaderScreen::remove()
{
    QPointer<NoteReaderScreen> self(this);
    const bool dark = AppTheme::isDarkAt(this);
    // The builder captures the brightness by value and nothing of the page. Its two buttons close
    // the sheet with false or true, and that value is what the wait below receives.
    AdaptiveSheetBuilder builder = [dark](AdaptiveSheet *sheet) -> QWidget * {
        auto *box = new QWidget;
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(24, 24, 24, 20);
        layout->setSpacing(12);
        layout->addWidget(new ZQText(Loc::tr(QStringLiteral("deleteNoteTitle")), [dark] {
            return NativeFonts::outfit(ZQColors::ink(dark), 18, 600);
        }, box));
        layout->addWidget(new ZQText(Loc::tr(QStringLiteral("deleteNoteDesc")), [dark] {
            return NativeFonts::outfit(ZQColors::secondaryText(dark), 15, std::nullopt, 1.5);
        }, box));
        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        auto *cancel = new ZQButton(ZQButton::Variant::Text, Loc::tr(QStringLiteral("cancel")), QString(), box);
        cancel->setObjectName(QStringLiteral("cancelDelete"));
        auto *confirm = new ZQButton(ZQButton::Variant::Filled, Loc::tr(QStringLiteral("delete")), QString(), box);
        confirm->setObjectName(QStringLiteral("confirmDelete"));
        QObject::connect(cancel, &QAbstractButton::clicked, sheet, [sheet] { sheet->close(false); });
        QObject::connect(confirm, &QAbstractButton::clicked, sheet, [sheet] { sheet->close(true); });
        actions->addWidget(cancel);
        actions->addWidget(confirm);
        layout->addSpacing(8);
        layout->addLayout(actions);
        return box;
    };
    const std::optional<bool> confirmed = co_await showAdaptiveSheet<bool>(this, builder);
    // A sheet dismissed without an answer holds no value and counts as a refusal, so only the
    // confirm button leads to the deletion.
    if (!self || !confirmed.value_or(false))
        co_return;
    // Copied into the coroutine's frame, so the id outlives the page and its m_item if they go
    // away during the deletion.
    const QString id = m_item.id();
    try {
        co_await BookmarkService::instance().deleteBookmark(id);
    } catch (const std::exception &error) {
        // The page stays; the failure goes to the log like any unhandled one.
        qWarning() << "[NoteReaderScreen] delete failed:" << error.what();
        co_return;
    }
    // If the page has gone by now the note is still deleted; only the pop is left out.
    if (!self)
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop(true);
}

QCoro::Task<void> NoteReaderScreen::openMenu()
{
    QPointer<NoteReaderScreen> self(this);
    const bool dark = AppTheme::isDarkAt(this);
    auto *menu = new ZQPopupMenu(this);
    // The menu is used again after it closes, so it must not delete itself then; the deleteLater()
    // below takes over.
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    menu->addItem(QStringLiteral("edit"), menuLabel(Loc::tr(QStringLiteral("editNote")), dark));
    menu->addItem(QStringLiteral("delete"), menuLabel(Loc::tr(QStringLiteral("deleteNote")), dark));
    menu->setLayoutDirection(layoutDirection());
    const QVariant chosen = co_await menu->openAt(m_menu);
    // Checked before the menu is touched, since the menu was made on this page and may have gone
    // with it.
    if (!self)
        co_return;
    menu->deleteLater();
    // Closing the menu without a choice matches neither word and does nothing.
    if (chosen.toString() == QLatin1String("edit"))
        co_await edit();
    else if (chosen.toString() == QLatin1String("delete"))
        co_await remove();
}
