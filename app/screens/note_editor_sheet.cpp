/*
 * Edits one note, new or existing, as plain text with a rendered preview, and keeps a draft in the
 * preferences store while the user works. An edit marks the sheet dirty and restarts a timer that
 * writes the draft; opening the sheet may bring a stored draft back into the fields. Saving hands
 * the note to the bookmark service, waits for queued draft writes, removes the draft and pops the
 * page with the note as its result. Closing writes the draft first and pops with no result. Much
 * of this runs in coroutines that can outlive the sheet, so they hold a guarded pointer and check
 * it after a wait before touching members.
 */
#include "screens/note_editor_sheet.h"

#include "base/async.h"
#include "base/bounded_json.h"
#include "core/date_time.h"
#include "core/design/app_theme.h"
#include "core/back_input.h"
#include "core/design/native_fonts.h"
#include "core/design/native_type.h"
#include "core/design/zq_button.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "base/keyed_lock.h"
#include "core/loc.h"
#include "core/native_copy.h"
#include "core/navigator.h"
#include "core/note_text.h"
#include "core/preferences.h"
#include "platform/preferences_store.h"
#include "services/bookmark_service.h"
#include "widgets/app_snack_bar.h"
#include "widgets/haptics.h"
#include "widgets/native_theme.h"
#include "widgets/notes/note_page_parts.h"
#include "widgets/page_brightness.h"
#include "widgets/round_icon_button.h"
#include "widgets/scholarly_answer.h"
#include "widgets/zq_chip.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {
// Shared by all sheets of the process and read each time the timer starts, so a new value takes
// effect from the next edit on.
int g_autoSaveMs = NoteEditorSheet::kAutoSaveMs;

using Json = nlohmann::ordered_json;

// Draft writes of one key run one after another, each after the previous has
// ended whatever its outcome.
QString chainKey(const QString &draftKey) { return QStringLiteral("note-draft:") + draftKey; }

// Both waits have their own limit, so a stuck store can hold the chain for about twice
// kStoreLimitMs. The arguments are taken by value because the coroutine outlives the caller's
// strings.
QCoro::Task<bool> storeDraft(QString key, QString record)
{
    try {
        const std::optional<PreferencesStore *> store =
            co_await zq::withTimeout(Preferences::obtain(), NoteEditorSheet::kStoreLimitMs);
        // Two ways to have no store: the wait ran out (empty optional) or the answer was a null
        // pointer.
        if (!store || !*store)
            co_return false;
        const std::optional<bool> stored =
            co_await zq::withTimeout((*store)->setString(key, record), NoteEditorSheet::kStoreLimitMs);
        // No value means the wait ran out, which counts as a failed write.
        co_return stored.value_or(false);
    } catch (const std::exception &error) {
        // Failures end here as false, so callers have one result to test and the chain goes on
        // with the next write.
        qWarning() << "[NoteEditorSheet] draft write failed:" << error.what();
        co_return false;
    }
}

QCoro::Task<bool> chainedDraftWrite(QString key, QString record)
{
    // The lambda holds copies and is not a coroutine itself: it passes them on as storeDraft's own
    // parameters, so nothing refers back to the closure once the write is suspended.
    std::function<QCoro::Task<bool>()> write = [key, record] { return storeDraft(key, record); };
    return zq::KeyedLock::shared().run<bool>(chainKey(key), std::move(write));
}

// The empty job that chainSettled puts in the queue.
QCoro::Task<void> nothing() { co_return; }

// Ends once the draft writes already chained for key have ended.
QCoro::Task<void> chainSettled(QString key)
{
    // The job does nothing; its turn comes only after the writes queued before it, and that turn
    // is what the caller waits for.
    std::function<QCoro::Task<void>()> wait = [] { return nothing(); };
    return zq::KeyedLock::shared().run<void>(chainKey(key), std::move(wait));
}

// Reports no outcome: it runs after the note is stored, and a failed removal must not make that
// save look failed.
QCoro::Task<void> removeDraft(QString key)
{
    try {
        const std::optional<PreferencesStore *> store =
            co_await zq::withTimeout(Preferences::obtain(), NoteEditorSheet::kStoreLimitMs);
        if (store && *store) {
            const std::optional<bool> removed =
                co_await zq::withTimeout((*store)->remove(key), NoteEditorSheet::kStoreLimitMs);
            Q_UNUSED(removed);
        }
    } catch (const std::exception &) {
        // A draft that stays after a save is offered only if newer than the note.
    }
}

// One formatting button. The prefix and suffix go around the selection, or around the placeholder
// when nothing is selected. A null tooltip stands for the native "arabicQuote" text instead of a
// translated source string.
struct ToolAction {
    const char *icon;
    const char *tooltip;
    const char *prefix;
    const char *suffix;
    const char *placeholder;
};

// clang-format off
const ToolAction kFormats[] = {
    {"format_bold_rounded", "Tebal", "**", "**", "teks tebal"},
    {"format_italic_rounded", "Miring", "*", "*", "teks miring"},
    {"format_list_bulleted_rounded", "Daftar Poin", "\n- ", "", "poin catatan"},
    {"format_quote_rounded", "Kutipan", "\n> ", "", "kutipan ibarah"},
    {"translate_rounded", nullptr, "\u00AB ", " \u00BB", "kutipan ibarah"},
    {"title_rounded", "Judul Bab", "\n# ", "", "Judul Bab"},
};
// clang-format on

bool titleIsRtl(const QString &title) { return title.isEmpty() ? Loc::isArabic() : NoteText::isRtlForEditor(title); }

// Its first letter's direction (a direction mark counts), else the fallback.
Qt::LayoutDirection paragraphDirection(const QString &paragraph, Qt::LayoutDirection fallback)
{
    // Digits, spaces and punctuation have no strong direction and are skipped: "12. abc" is left
    // to right because of the "a", while "12." alone gets the fallback. The marks U+200E and
    // U+200F have strong directions, which is how the mark put in by applyDirection takes effect.
    for (const QChar c : paragraph) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return fallback;
}

// An empty body follows the interface language, so the cursor starts on the side where the user is
// likely to write.
Qt::LayoutDirection bodyDirectionFor(const QString &body)
{
    if (body.isEmpty())
        return Loc::isArabic() ? Qt::RightToLeft : Qt::LeftToRight;
    return NoteText::directionForEditor(body);
}
} // namespace

// A missing item means a new note. The order matters: widgets are built, filled and styled, then
// the edit signals are connected, and the stored draft is loaded last because it writes into those
// fields.
NoteEditorSheet::NoteEditorSheet(std::optional<BookmarkModel> item, QWidget *parent)
    : QWidget(parent), m_item(std::move(item))
{
    setObjectName(QStringLiteral("NoteEditorSheet"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ZQColors::page(AppTheme::isDarkAt(this)));
    setPalette(pal);
    m_autoSaveTimer.setSingleShot(true);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without being held.
    connect(&m_autoSaveTimer, &QTimer::timeout, this, [this] { saveDraft(true); });

    // The owner is fixed now: a later change of user must not move the draft.
    m_draftOwnerId = BookmarkService::instance().resolveCurrentUserId();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 16, 8);
    header->setSpacing(8);
    m_back = new RoundIconButton(QStringLiteral("arrow_back_rounded"), QString(), this);
    m_back->setObjectName(QStringLiteral("back"));
    m_heading = new ZQText(QString(), [this] { return NativeFonts::outfit(ZQColors::ink(AppTheme::isDarkAt(this)), 18, 600); }, this);
    m_heading->setMaxLines(1);
    m_save = new ZQButton(ZQButton::Variant::Filled, QString(), QString(), this);
    m_save->setObjectName(QStringLiteral("save"));
    header->addWidget(m_back);
    header->addWidget(m_heading, 1, Qt::AlignVCenter);
    header->addWidget(m_save);
    column->addLayout(header);
    // This is the sheet's own close(), which stores the draft first, not the one of QWidget that
    // it hides.
    connect(m_back, &QAbstractButton::clicked, this, [this] { close(); });
    connect(m_save, &QAbstractButton::clicked, this, [this] { submit(); });

    auto *modes = new QHBoxLayout;
    modes->setContentsMargins(20, 4, 20, 8);
    modes->setSpacing(8);
    m_writeChip = new ZQChip(QString(), true, [this] { setPreview(false); }, this);
    m_writeChip->setObjectName(QStringLiteral("writeMode"));
    m_previewChip = new ZQChip(QString(), false, [this] { setPreview(true); }, this);
    m_previewChip->setObjectName(QStringLiteral("previewMode"));
    m_status = new ZQText(QString(), [this] { return NativeType::meta(AppTheme::isDarkAt(this)); }, this);
    m_status->setObjectName(QStringLiteral("draftStatus"));
    m_status->setMaxLines(1);
    modes->addWidget(m_writeChip);
    modes->addWidget(m_previewChip);
    modes->addSpacing(8);
    modes->addWidget(m_status, 0, Qt::AlignVCenter);
    modes->addStretch(1);
    column->addLayout(modes);

    // Toolbar: scrolls sideways when the window is narrow.
    auto *toolScroll = new QScrollArea(this);
    toolScroll->setFrameShape(QFrame::NoFrame);
    toolScroll->setWidgetResizable(true);
    toolScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolScroll->setAutoFillBackground(false);
    toolScroll->viewport()->setAutoFillBackground(false);
    m_toolbar = toolScroll;
    auto *tools = new QWidget;
    tools->setAutoFillBackground(false);
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(16, 0, 16, 4);
    toolRow->setSpacing(2);
    buildToolbar(tools, toolRow);
    toolScroll->setWidget(tools);
    // Measured after buildToolbar has filled the row; vertical scrolling is hidden, so a height
    // taken from an empty row would cut the buttons off.
    toolScroll->setFixedHeight(tools->sizeHint().height());
    column->addWidget(toolScroll);
    m_toolbarRule = NotePageParts::rule(this);
    column->addWidget(m_toolbarRule);

    // Content, at most 760 wide, centred.
    auto *contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(20, 12, 20, 16);
    m_pages = new QStackedWidget(this);
    m_pages->setMaximumWidth(kMaxWidth);
    contentRow->addStretch(0);
    contentRow->addWidget(m_pages, 1);
    contentRow->addStretch(0);
    column->addLayout(contentRow, 1);

    auto *writePage = new QWidget(m_pages);
    auto *writeColumn = new QVBoxLayout(writePage);
    writeColumn->setContentsMargins(0, 0, 0, 0);
    writeColumn->setSpacing(8);
    m_title = new QLineEdit(writePage);
    m_title->setObjectName(QStringLiteral("noteTitle"));
    m_title->setFrame(false);
    // A rich text view of plain text: each paragraph takes its own direction
    // and is aligned to its start (a plain text view aligns them all alike).
    m_body = new QTextEdit(writePage);
    m_body->setObjectName(QStringLiteral("noteBody"));
    m_body->setAcceptRichText(false);
    m_body->setFrameShape(QFrame::NoFrame);
    // Tab moves the focus on, so it cannot type a tab character into the note.
    m_body->setTabChangesFocus(true);
    // Lets eventFilter take over the Enter key.
    m_body->installEventFilter(this);
    writeColumn->addWidget(m_title);
    writeColumn->addWidget(m_body, 1);
    m_pages->addWidget(writePage);

    m_previewScroll = zqVerticalScrollArea(m_pages, 0);
    m_pages->addWidget(m_previewScroll);

    // Filled first, listened to afterwards: filling is not an edit.
    m_title->setText(m_item ? m_item->title() : QString());
    m_body->setPlainText(m_item ? m_item->fullAnswer() : QString());
    // Must come before applyFieldStyles, which picks the body's font and direction from this
    // field.
    m_bodyDirection = bodyDirectionFor(m_body->toPlainText());
    applyFieldStyles();
    applyTexts();
    refresh();

    connect(m_title, &QLineEdit::textChanged, this, &NoteEditorSheet::scheduleAutoSave);
    // Cursor moves and selections go through the same path as typing: they mark the sheet dirty
    // and put the draft write off again.
    connect(m_title, &QLineEdit::cursorPositionChanged, this, &NoteEditorSheet::scheduleAutoSave);
    connect(m_title, &QLineEdit::selectionChanged, this, &NoteEditorSheet::scheduleAutoSave);
    // After the edit, not inside the document's own notice of it.
    connect(m_body->document(), &QTextDocument::contentsChange, this, [this] {
        // The flag folds a burst of changes into one queued pass. It is cleared before the pass
        // runs, so the format changes of that pass may queue one more, which finds each paragraph
        // as wanted and changes nothing; the cycle ends there.
        if (!std::exchange(m_directionsQueued, true))
            QMetaObject::invokeMethod(this, [this] {
                m_directionsQueued = false;
                applyParagraphDirections();
            }, Qt::QueuedConnection);
    });
    connect(m_body, &QTextEdit::textChanged, this, &NoteEditorSheet::scheduleAutoSave);
    connect(m_body, &QTextEdit::cursorPositionChanged, this, &NoteEditorSheet::scheduleAutoSave);
    connect(m_body, &QTextEdit::selectionChanged, this, &NoteEditorSheet::scheduleAutoSave);
    // The title's font and direction depend on its text, so one typed letter can switch both.
    connect(m_title, &QLineEdit::textChanged, this, [this] { applyFieldStyles(); });

    // Styles are applied again as well, because an empty title takes its direction from the
    // language.
    Loc::watch(this, [this] {
        applyTexts();
        applyFieldStyles();
        refresh();
    });
    new PageBrightness(this, std::nullopt, [this](bool dark) { restyle(dark); });
    // Runs on its own; the user can type before it ends, and such edits take precedence over the
    // draft.
    loadDraft();
}

NoteEditorSheet::~NoteEditorSheet()
{
    // The text fields are child widgets, deleted only by the base destructor after this body, so
    // draftRecord can still read them. The queued write owns copies of key and record and needs no
    // sheet. When m_closing is set, close() has already dealt with the draft.
    m_autoSaveTimer.stop();
    // Taken away by the navigation with edits: keep them in the background.
    if (!m_saved && !m_closing && m_dirty)
        chainedDraftWrite(currentDraftKey(), draftRecord());
}

// Gives the saved note, or nothing when the sheet was closed without saving or the context has no
// navigator.
QCoro::Task<std::optional<BookmarkModel>> NoteEditorSheet::show(QWidget *context, std::optional<BookmarkModel> item)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto *page = new NativeTheme(new NoteEditorSheet(std::move(item)));
    const QVariant result = co_await navigator->pushPage(page, QStringLiteral("/note_editor"));
    // Closing pops with an invalid QVariant, so the type of the result tells a save from a close.
    if (result.metaType() == QMetaType::fromType<BookmarkModel>())
        co_return result.value<BookmarkModel>();
    co_return std::nullopt;
}

QString NoteEditorSheet::draftKey(const std::optional<QString> &owner, const std::optional<QString> &noteId)
{
    return BookmarkService::draftKeyFor(owner, noteId);
}

// Zero or a negative value restores the default delay.
void NoteEditorSheet::setAutoSaveMsForTests(int ms) { g_autoSaveMs = ms > 0 ? ms : kAutoSaveMs; }

void NoteEditorSheet::buildToolbar(QWidget *parent, QHBoxLayout *row)
{
    for (const ToolAction &action : kFormats) {
        auto *button = new RoundIconButton(QString::fromLatin1(action.icon), QString(), parent);
        const QString prefix = QString::fromUtf8(action.prefix);
        const QString suffix = QString::fromUtf8(action.suffix);
        const QString placeholder = QString::fromUtf8(action.placeholder);
        // The untranslated source is kept on the button so that applyTexts can translate it again
        // after a language change. A null QString still makes a valid property, which marks the
        // button with the native text.
        button->setProperty("tooltipSource", action.tooltip ? QString::fromUtf8(action.tooltip) : QString());
        // The placeholder is translated at the click, so it is in the language of that moment.
        connect(button, &QAbstractButton::clicked, this,
                [this, prefix, suffix, placeholder] { applyFormat(prefix, suffix, Loc::text(placeholder)); });
        row->addWidget(button);
        m_tools << button;
    }
    auto *ltr = new RoundIconButton(QStringLiteral("format_textdirection_l_to_r_rounded"),
                                   QStringLiteral("Orientasi Kiri ke Kanan (LTR)"), parent);
    auto *rtl = new RoundIconButton(QStringLiteral("format_textdirection_r_to_l_rounded"),
                                   QStringLiteral("Orientasi Kanan ke Kiri / Arab (RTL)"), parent);
    // These two buttons carry no tooltipSource property, so applyTexts passes over them and their
    // tooltips stay as given here.
    connect(ltr, &QAbstractButton::clicked, this, [this] { applyDirection(Qt::LeftToRight); });
    connect(rtl, &QAbstractButton::clicked, this, [this] { applyDirection(Qt::RightToLeft); });
    row->addWidget(ltr);
    row->addWidget(rtl);
    m_tools << ltr << rtl;
    row->addStretch(1);
}

// Holds the texts that do not depend on the editing state; those that do, such as the save button
// and the draft status, are set in refresh.
void NoteEditorSheet::applyTexts()
{
    m_back->setTooltipText(NativeCopy::text(QStringLiteral("back")));
    m_heading->setText(Loc::text(m_item ? QStringLiteral("Edit catatan") : QStringLiteral("Catatan baru")));
    m_writeChip->setText(Loc::text(QStringLiteral("Tulis")));
    m_previewChip->setText(Loc::text(QStringLiteral("Pratinjau")));
    m_title->setPlaceholderText(Loc::text(QStringLiteral("Judul catatan")));
    m_body->setPlaceholderText(Loc::text(QStringLiteral("Tulis catatan atau tempel ibarah di sini\u2026")));
    for (RoundIconButton *button : std::as_const(m_tools)) {
        const QVariant source = button->property("tooltipSource");
        if (!source.isValid())
            continue;
        // An empty source is a button with a null tooltip in kFormats.
        const QString text = source.toString().isEmpty() ? NativeCopy::text(QStringLiteral("arabicQuote"))
                                                         : Loc::text(source.toString());
        button->setTooltipText(text);
    }
}

// Can be repeated at any time: it derives fonts, directions and colours from the title's text,
// m_bodyDirection and the brightness. Whoever changes m_bodyDirection must call it afterwards.
void NoteEditorSheet::applyFieldStyles()
{
    const bool dark = AppTheme::isDarkAt(this);
    const bool titleRtl = titleIsRtl(m_title->text());
    const ZQTextStyle titleStyle = titleRtl ? NativeFonts::scheherazadeNew(ZQColors::ink(dark), 28, 1.7, 600)
                                            : NativeFonts::newsreader(ZQColors::ink(dark), 700, 1.2, 28);
    m_title->setFont(titleStyle.font(font()));
    m_title->setLayoutDirection(titleRtl ? Qt::RightToLeft : Qt::LeftToRight);
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    const bool bodyRtl = m_bodyDirection == Qt::RightToLeft;
    const ZQTextStyle bodyStyle = bodyRtl ? NativeFonts::scheherazadeNew(ZQColors::ink(dark), 22, 1.85)
                                          : NativeType::body(dark, 17);
    m_body->setFont(bodyStyle.font(font()));
    m_body->setLayoutDirection(m_bodyDirection);
    QTextOption option = m_body->document()->defaultTextOption();
    // Each paragraph's own (see applyParagraphDirections), aligned to its start.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setAlignment(Qt::AlignLeading);
    m_body->document()->setDefaultTextOption(option);
    applyParagraphDirections();
    const QFontMetrics metrics(m_body->font());
    // Room for eight lines and a small margin: with a line spacing of 30 the minimum is 8 * 30 + 8
    // = 248.
    m_body->setMinimumHeight(metrics.lineSpacing() * 8 + 8);
    for (QWidget *field : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_body)}) {
        QPalette pal = field->palette();
        // No background of their own, so the page colour shows through the fields.
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, ZQColors::ink(dark));
        pal.setColor(QPalette::PlaceholderText, ZQColors::tertiaryText(dark));
        field->setPalette(pal);
    }
}

QString NoteEditorSheet::draftStatusText() const
{
    // The first flag that is set decides, so a failure hides the other states until the next edit
    // clears it.
    if (m_draftFailed)
        return NativeCopy::text(QStringLiteral("saveFailed"));
    if (m_savingDraft)
        return QStringLiteral("Menyimpan draf...");
    if (m_draftRestored)
        return Loc::text(QStringLiteral("Draf dipulihkan"));
    if (m_draftSaved)
        return Loc::text(QStringLiteral("Draf tersimpan"));
    return QString();
}

// Brings the widgets in line with the state flags. Code that changes one of those flags calls this
// afterwards, or the screen keeps showing the old state.
void NoteEditorSheet::refresh()
{
    const bool busy = m_saving || m_closing;
    m_save->setText(m_saving ? NativeCopy::text(QStringLiteral("loading")) : Loc::tr(QStringLiteral("save")));
    for (QWidget *w : {static_cast<QWidget *>(m_back), static_cast<QWidget *>(m_save),
                       static_cast<QWidget *>(m_writeChip), static_cast<QWidget *>(m_previewChip), m_toolbar})
        w->setEnabled(!busy);
    // The fields become read-only rather than disabled, so the text cannot change while it is
    // being stored but keeps its look.
    m_title->setReadOnly(busy);
    m_body->setReadOnly(busy);
    m_writeChip->setSelected(!m_preview);
    m_previewChip->setSelected(m_preview);
    m_toolbar->setVisible(!m_preview);
    m_toolbarRule->setVisible(!m_preview);
    const QString status = draftStatusText();
    m_status->setText(status);
    m_status->setAccessibleName(status);
    m_status->setVisible(!status.isEmpty());
    emit stateChanged();
}

void NoteEditorSheet::setPreview(bool preview)
{
    if (preview) {
        // Leave the fields first, so no edit happens behind the preview.
        if (QWidget *focused = focusWidget(); focused == m_title || focused == m_body)
            focused->clearFocus();
        const bool dark = AppTheme::isDarkAt(this);
        const QString title = m_title->text();
        const QString body = m_body->toPlainText();
        // The title and body widgets of the preview are made together, so testing the body pointer
        // covers both. Brightness is compared too, since the colours are fixed when the widgets
        // are built.
        if (m_previewBody && m_previewDark == dark && m_previewTitle->text() == title && m_previewBody->text() == body) {
            // Unchanged since the last preview: shown again from the top.
            m_previewScroll->verticalScrollBar()->setValue(0);
            m_pages->setCurrentWidget(m_previewScroll);
            m_preview = true;
            refresh();
            return;
        }
        m_previewDark = dark;
        auto *content = new QWidget;
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(0, 4, 0, 24);
        col->setSpacing(16);
        m_previewTitle = NotePageParts::title(title, NoteText::isRtlForEditor(title), 28, dark, content);
        m_previewBody = NotePageParts::body(body, dark, content);
        col->addWidget(m_previewTitle);
        col->addWidget(m_previewBody);
        col->addStretch(1);
        NotePageParts::replaceContent(m_previewScroll, content);
        m_pages->setCurrentWidget(m_previewScroll);
    } else {
        // The write page was added first, so it has index 0.
        m_pages->setCurrentIndex(0);
    }
    m_preview = preview;
    refresh();
}

void NoteEditorSheet::scheduleAutoSave()
{
    // Changes made by the sheet itself (restoring a draft, setting directions) are not edits, and
    // during a save or close nothing may start a new draft write.
    if (m_applyingDraft || m_settingDirections || m_saving || m_closing)
        return;
    m_dirty = true;
    m_draftSaved = m_draftRestored = m_draftFailed = false;
    // Lets a draft write that is still running see that its text is no longer the latest.
    ++m_editGeneration;
    refresh();
    // Starting a running timer restarts it, so the write comes once the edits have paused for the
    // whole delay.
    m_autoSaveTimer.start(g_autoSaveMs);
}

// The text goes in untrimmed, so a restored draft is exactly what was typed. loadDraft compares
// savedAt with the time of the note.
QString NoteEditorSheet::draftRecord() const
{
    Json record = Json::object();
    record["title"] = m_title->text().toStdString();
    record["body"] = m_body->toPlainText().toStdString();
    record["savedAt"] = zq::DateTime::now().toLocal().toIsoString().toStdString();
    return QString::fromStdString(record.dump());
}

// Key and text are read before the first wait, so the record is the state at the call whatever is
// typed later. The result tells whether the store took it, also when the sheet is gone by then.
QCoro::Task<bool> NoteEditorSheet::saveDraft(bool showStatus)
{
    QPointer<NoteEditorSheet> self(this);
    const quint64 generation = m_editGeneration;
    const QString key = currentDraftKey();
    const QString record = draftRecord();
    if (showStatus) {
        m_savingDraft = true;
        refresh();
    }
    const bool ok = co_await chainedDraftWrite(key, record);
    if (!self)
        co_return ok;
    // Only the write of the latest text reports. If an edit raises the generation from 5 to 6
    // during a write, that write leaves the saving status as it is and the one for 6 settles it.
    if (showStatus && generation == m_editGeneration) {
        m_savingDraft = false;
        m_draftFailed = !ok;
        m_draftSaved = ok;
        refresh();
    }
    co_return ok;
}

// Offers the stored draft only if nothing was edited meanwhile, it can be read, it is newer than
// the note and it differs from it. Otherwise the fields stay as the constructor filled them.
QCoro::Task<void> NoteEditorSheet::loadDraft()
{
    QPointer<NoteEditorSheet> self(this);
    const QString key = currentDraftKey();
    std::optional<PreferencesStore *> store;
    try {
        store = co_await zq::withTimeout(Preferences::obtain(), kStoreLimitMs);
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    m_draftLoadDone = true;
    // Signals the end on each return below. It stands after the check of self because it uses
    // this.
    auto finished = qScopeGuard([this] { emit draftLoadFinished(); });
    // Edits made before the store answered win.
    if (!store || !*store || m_dirty || m_saving || m_closing)
        co_return;
    const std::optional<QString> text = (*store)->getString(key);
    if (!text || text->isEmpty())
        co_return;
    QString title;
    QString body;
    std::optional<zq::DateTime> savedAt;
    try {
        const Json record = zq::parseBoundedJson(*text);
        if (!record.is_object())
            co_return;
        // A missing field stays empty. A title or body that is not a string throws on get and
        // drops the whole draft, while an unusable savedAt only leaves it undated.
        if (record.contains("title"))
            title = QString::fromStdString(record.at("title").get<std::string>());
        if (record.contains("body"))
            body = QString::fromStdString(record.at("body").get<std::string>());
        if (record.contains("savedAt") && record.at("savedAt").is_string())
            savedAt = zq::DateTime::parse(QString::fromStdString(record.at("savedAt").get<std::string>()));
    } catch (const std::exception &) {
        co_return; // unreadable drafts are ignored and stay stored
    }
    // The draft must be strictly newer: with equal times the note wins. An undated draft passes,
    // and a new note has nothing to compare with.
    if (m_item && savedAt && !(*savedAt > m_item->sortTime()))
        co_return;
    const QString noteTitle = m_item ? m_item->title() : QString();
    const QString noteBody = m_item ? m_item->fullAnswer() : QString();
    if (title == noteTitle && body == noteBody)
        co_return;
    // An empty draft of a new note was already caught as equal above. This leaves the existing
    // note: an undated empty draft is ignored, while a dated one is restored and clears both
    // fields.
    if (title.isEmpty() && body.isEmpty() && !savedAt)
        co_return;
    // Keeps the change signals of the two setters from reaching scheduleAutoSave, which would
    // count them as edits and start the timer.
    m_applyingDraft = true;
    m_title->setText(title);
    m_body->setPlainText(body);
    m_applyingDraft = false;
    m_bodyDirection = bodyDirectionFor(body);
    applyFieldStyles();
    m_draftRestored = true;
    // Set without starting the timer: the restored text is not in the note yet, so leaving the
    // sheet has to store it again.
    m_dirty = true;
    refresh();
}

// Wraps the selection and leaves the inner text selected, so typing replaces a placeholder. With
// "b" selected in "abc", "**" on both sides gives "a**b**c"; start is 1, so the new selection runs
// from 3 to 4.
void NoteEditorSheet::applyFormat(const QString &prefix, const QString &suffix, const QString &placeholder)
{
    QTextCursor cursor = m_body->textCursor();
    const QString body = m_body->toPlainText();
    if (body.isEmpty()) {
        m_body->setPlainText(prefix + placeholder + suffix);
        cursor = QTextCursor(m_body->document());
        cursor.setPosition(int(prefix.size()));
        cursor.setPosition(int(prefix.size() + placeholder.size()), QTextCursor::KeepAnchor);
    } else {
        // Qt separates paragraphs in selectedText with U+2029. Each is replaced by one newline, so
        // the length, and with it the selection set below, stays right.
        const QString inner = cursor.hasSelection() ? cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                                                    : placeholder;
        // Read before the insertion, which moves the cursor to the end of the new text.
        const int start = cursor.selectionStart();
        cursor.insertText(prefix + inner + suffix);
        cursor.setPosition(int(start + prefix.size()));
        cursor.setPosition(int(start + prefix.size() + inner.size()), QTextCursor::KeepAnchor);
    }
    m_body->setTextCursor(cursor);
    Haptics::selectionClick();
    scheduleAutoSave();
}

// A paragraph runs in the direction of its first letter (a direction mark
// counts), as the preview and the reader lay it out; one without a letter
// (an empty line) in the body's direction, the one the buttons set.
void NoteEditorSheet::applyParagraphDirections()
{
    // Setting a format sends change signals in turn; the flag stops a nested run and also tells
    // scheduleAutoSave to ignore them.
    if (m_settingDirections)
        return;
    m_settingDirections = true;
    QTextDocument *document = m_body->document();
    QTextCursor cursor(document);
    bool editing = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const Qt::LayoutDirection wanted = paragraphDirection(block.text(), m_bodyDirection);
        // Paragraphs that are already right are left alone, so a pass with nothing to do adds no
        // undo step.
        if (block.blockFormat().layoutDirection() == wanted)
            continue;
        if (!editing) {
            // Part of the edit that called for it, so an undo takes both back.
            cursor.joinPreviousEditBlock();
            editing = true;
        }
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(wanted);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    // Closes the edit block only if one was joined, to keep the calls in pairs.
    if (editing)
        cursor.endEditBlock();
    m_settingDirections = false;
}

// Sets the direction of the body as a whole and, with a selection, puts a direction mark at its
// start. The mark is part of the text and is stored with it; it turns a paragraph only if no
// letter comes before it.
void NoteEditorSheet::applyDirection(Qt::LayoutDirection direction)
{
    QTextCursor cursor = m_body->textCursor();
    if (cursor.hasSelection()) {
        const QChar mark(direction == Qt::RightToLeft ? 0x200F : 0x200E);
        // Both ends are read before the mark goes in, because the insertion moves the cursor's own
        // positions.
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        QTextCursor insert(m_body->document());
        insert.setPosition(start);
        insert.insertText(QString(mark));
        cursor.setPosition(start);
        // One further for the mark: a selection from 1 to 3 becomes 1 to 4 and includes it.
        cursor.setPosition(end + 1, QTextCursor::KeepAnchor);
        m_body->setTextCursor(cursor);
    }
    m_bodyDirection = direction;
    applyFieldStyles();
    Haptics::selectionClick();
    // Without a selection no text changes, and the format changes are ignored as edits, so the
    // call is made here.
    scheduleAutoSave();
}

// Ignores a second press while a save or close is running. Errors thrown by saveNote end here, as
// a message to the user, and the sheet stays open with its text.
QCoro::Task<void> NoteEditorSheet::submit()
{
    if (m_saving || m_closing)
        co_return;
    QPointer<NoteEditorSheet> self(this);
    m_autoSaveTimer.stop();
    m_saving = true;
    refresh();
    bool ok = false;
    try {
        ok = co_await saveNote();
    } catch (const std::exception &error) {
        qWarning() << "[NoteEditorSheet] save failed:" << error.what();
        if (self)
            AppSnackBar::error(this, NativeCopy::text(QStringLiteral("saveFailed")));
    }
    Q_UNUSED(ok);
    // m_allowPop is set only once the note is stored and the page is about to leave; then the
    // fields stay locked. After an empty note or an error they are opened again.
    if (self && !m_allowPop) {
        m_saving = false;
        refresh();
    }
}

// Gives false for a note without text, true once it is stored, and throws when storing fails or
// the owner has changed. The draft is removed only after the note is stored, so a failure in
// between loses nothing.
QCoro::Task<bool> NoteEditorSheet::saveNote()
{
    QPointer<NoteEditorSheet> self(this);
    BookmarkService &service = BookmarkService::instance();
    if (service.resolveCurrentUserId() != m_draftOwnerId) {
        // Another user signed in meanwhile: the text stays with the first owner.
        co_await saveDraft(true);
        // Ends in submit, which shows the failure message and unlocks the sheet.
        throw std::runtime_error("The note owner changed while editing");
    }
    const QString title = m_title->text().trimmed();
    const QString body = m_body->toPlainText().trimmed();
    if (title.isEmpty() && body.isEmpty()) {
        AppSnackBar::warning(this, Loc::tr(QStringLiteral("ui_4ccf3c2529")));
        co_return false;
    }
    // A note with text but no title gets one made from its body; both were trimmed first, so
    // blanks alone count as empty.
    const QString finalTitle = title.isEmpty() ? NoteText::titleFromBody(body) : title;
    const zq::DateTime now = zq::DateTime::now();
    BookmarkModel note;
    if (m_item) {
        note = m_item->copyWith(now, BookmarkModel::Changes{.title = finalTitle, .fullAnswer = body});
    } else {
        BookmarkModel::Fields f;
        // Microseconds divided by 1000 give milliseconds: 1700000000123456 becomes
        // "note_1700000000123".
        f.id = QStringLiteral("note_") + QString::number(now.microsecondsSinceEpoch() / 1000);
        f.title = finalTitle;
        f.agentId = QStringLiteral("catatan_mandiri");
        f.agentTitle = QStringLiteral("Catatan Pribadi");
        f.fieldName = QStringLiteral("Catatan Pribadi");
        f.fieldId = QStringLiteral("general");
        f.fullAnswer = body;
        f.createdAt = now;
        f.updatedAt = now;
        f.documentKind = BookmarkDocumentKind::personalNote;
        f.verificationStatus = BookmarkVerificationStatus::notApplicable;
        note = BookmarkModel(f);
    }
    // Taken before the wait, since the sheet may be gone when the removal below needs it.
    const QString key = currentDraftKey();
    co_await service.addBookmark(note, m_draftOwnerId);
    if (self) {
        // Set as soon as the note is stored: if the sheet is destroyed during the waits below, its
        // destructor must not write the draft again.
        m_saved = true;
        m_autoSaveTimer.stop();
    }
    // A write may still be queued, from the timer or from the destructor of a sheet taken away
    // during the save. Removing the draft before it ends would let it come back.
    co_await chainSettled(key);
    co_await removeDraft(key);
    if (!self)
        co_return true;
    Haptics::mediumImpact();
    // Set before the pop, so submit does not unlock the fields and the back keys are no longer
    // held here.
    m_allowPop = true;
    finishWith(QVariant::fromValue(note));
    co_return true;
}

// Leaves only when the draft is stored or there was nothing to store. A failed write keeps the
// sheet open rather than dropping the text.
QCoro::Task<void> NoteEditorSheet::close()
{
    if (m_closing || m_saving)
        co_return;
    QPointer<NoteEditorSheet> self(this);
    m_closing = true;
    m_autoSaveTimer.stop();
    refresh();
    bool ok = true;
    if (m_dirty)
        ok = co_await saveDraft(true);
    if (!self)
        co_return;
    if (ok) {
        m_allowPop = true;
        finishWith(QVariant());
        co_return;
    }
    // m_dirty is still set, so the next attempt to close tries the write again.
    m_closing = false;
    refresh();
    AppSnackBar::error(this, NativeCopy::text(QStringLiteral("saveFailed")));
}

void NoteEditorSheet::finishWith(const QVariant &result)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The sheet sits inside a theme wrapper, so the page on top is usually an ancestor and not the
    // sheet itself. If another page is on top, popping would close that one and hand it this
    // result.
    QWidget *top = navigator->currentPage();
    if (top && (top == this || top->isAncestorOf(this)))
        navigator->pop(result);
}

// The page is made before it is placed: the brightness is known only then.
void NoteEditorSheet::restyle(bool dark)
{
    QPalette rulePal = m_toolbarRule->palette();
    rulePal.setColor(QPalette::Window, ZQColors::borderSubtle(dark));
    m_toolbarRule->setPalette(rulePal);
    applyFieldStyles();
    // The preview has its colours built in. setPreview compares them with the current brightness
    // and rebuilds it if they differ.
    if (m_preview)
        setPreview(true);
}

// On Enter in an empty paragraph that has a format of its own, the text view
// ends that format rather than adding a line. Every paragraph here carries its
// direction, so Enter always adds the line itself (in place of a selection).
bool NoteEditorSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Only the key for a new paragraph is taken; other keys, such as Shift+Enter for a line break,
    // go on to the text view. The read-only check keeps Enter from changing the text during a
    // save.
    if (watched == m_body && event->type() == QEvent::KeyPress && !m_body->isReadOnly()
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::InsertParagraphSeparator)) {
        QTextCursor cursor = m_body->textCursor();
        // The new paragraph takes over the format of the current one, so it starts in the same
        // direction until its own first letter decides.
        cursor.insertBlock();
        m_body->setTextCursor(cursor);
        m_body->ensureCursorVisible();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void NoteEditorSheet::keyPressEvent(QKeyEvent *event)
{
    // Every back (Escape, Alt+Left, the mouse's back button) closes through
    // the editor, which keeps the draft.
    if (BackInput::isBackKey(*event) && !m_allowPop) {
        // Accepted even while a save is running, when close() returns at once: a back key then
        // does nothing instead of reaching the navigation.
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
