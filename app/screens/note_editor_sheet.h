#pragma once

#include "models/bookmark_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class RoundIconButton;
class QLineEdit;
class QTextEdit;
class QScrollArea;
class QStackedWidget;
class ScholarlyAnswer;
class ZQButton;
class ZQChip;
class ZQText;

// The full-page editor of a personal note, or of any saved note's title and
// text: Markdown marks from a small toolbar, a preview, and left-to-right and
// right-to-left marks for mixed Arabic and Latin writing. While the user
// types it keeps a draft per owner and note in the preferences store, offered
// again at the next opening unless the note was saved.
class NoteEditorSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAutoSaveMs = 1500;
    static constexpr int kMaxWidth = 760;
    static constexpr int kStoreLimitMs = 5000;

    explicit NoteEditorSheet(std::optional<BookmarkModel> item, QWidget *parent = nullptr);
    ~NoteEditorSheet() override;

    // Pushes the editor as a page over context's navigator; completes with
    // the saved note, or none when it was closed without saving.
    static QCoro::Task<std::optional<BookmarkModel>> show(QWidget *context, std::optional<BookmarkModel> item);

    // "zarqelin_<owner>_draft_note_<id|new>", or without the owner part.
    static QString draftKey(const std::optional<QString> &owner, const std::optional<QString> &noteId);
    // The pause after the last edit before the draft is written (tests shorten it).
    static void setAutoSaveMsForTests(int ms);

    const std::optional<BookmarkModel> &item() const { return m_item; }
    std::optional<QString> draftOwnerId() const { return m_draftOwnerId; }
    QString currentDraftKey() const { return draftKey(m_draftOwnerId, m_item ? std::optional(m_item->id()) : std::nullopt); }
    QLineEdit *titleField() const { return m_title; }
    QTextEdit *bodyField() const { return m_body; }
    ZQButton *saveButton() const { return m_save; }
    RoundIconButton *backButton() const { return m_back; }
    QList<RoundIconButton *> toolbarButtons() const { return m_tools; }
    Qt::LayoutDirection bodyDirection() const { return m_bodyDirection; }
    bool isPreview() const { return m_preview; }
    bool isDirty() const { return m_dirty; }
    bool isSaving() const { return m_saving; }
    bool isClosing() const { return m_closing; }
    bool draftRestored() const { return m_draftRestored; }
    bool draftLoadDone() const { return m_draftLoadDone; }
    bool autoSavePending() const { return m_autoSaveTimer.isActive(); }
    // The status line's text; empty while it is hidden.
    QString draftStatusText() const;

    void setPreview(bool preview);
    // Wraps the body's selection (or a selected placeholder) in prefix and suffix.
    void applyFormat(const QString &prefix, const QString &suffix, const QString &placeholder);
    // Marks the selection with a direction mark and sets the body's direction.
    void applyDirection(Qt::LayoutDirection direction);

    QCoro::Task<bool> saveDraft(bool showStatus = true);
    // The save button.
    QCoro::Task<void> submit();
    // The back button, Escape.
    QCoro::Task<void> close();

signals:
    void draftLoadFinished();
    void stateChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar(QWidget *parent, class QHBoxLayout *row);
    void scheduleAutoSave();
    QCoro::Task<void> loadDraft();
    QCoro::Task<bool> saveNote();
    QString draftRecord() const;
    void refresh();
    void applyTexts();
    void applyFieldStyles();
    void applyParagraphDirections();
    void finishWith(const QVariant &result);
    void restyle(bool dark);

    std::optional<BookmarkModel> m_item;
    std::optional<QString> m_draftOwnerId;
    Qt::LayoutDirection m_bodyDirection = Qt::LeftToRight;
    bool m_preview = false;
    bool m_dirty = false;
    bool m_savingDraft = false;
    bool m_draftSaved = false;
    bool m_draftRestored = false;
    bool m_draftFailed = false;
    bool m_applyingDraft = false;
    bool m_settingDirections = false;
    bool m_directionsQueued = false;
    bool m_closing = false;
    bool m_saving = false;
    bool m_saved = false;
    bool m_allowPop = false;
    bool m_draftLoadDone = false;
    quint64 m_editGeneration = 0;
    QTimer m_autoSaveTimer;

    RoundIconButton *m_back = nullptr;
    ZQText *m_heading = nullptr;
    ZQButton *m_save = nullptr;
    ZQChip *m_writeChip = nullptr;
    ZQChip *m_previewChip = nullptr;
    ZQText *m_status = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_toolbarRule = nullptr;
    QList<RoundIconButton *> m_tools;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_title = nullptr;
    QTextEdit *m_body = nullptr;
    QScrollArea *m_previewScroll = nullptr;
    ZQText *m_previewTitle = nullptr;
    ScholarlyAnswer *m_previewBody = nullptr;
    bool m_previewDark = false; // the brightness the preview was made in
};
