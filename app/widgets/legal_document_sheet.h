#pragma once

#include "models/legal_document.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QScrollArea;
class ZQButton;
class ZQText;

// One legal document in a sheet: a handle, the title with the version line
// and a close button, then the sections in a scrolling list, and a close
// button across the bottom. The guide's conduct sections are tinted cards
// with their icon. Follows the interface language while open.
class LegalDocumentSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightShare = 0.85;
    static constexpr int kTopCorner = 32;
    static constexpr int kSideMargin = 24;
    static constexpr int kSectionGap = 12;
    static constexpr int kCloseHeight = 46;

    explicit LegalDocumentSheet(LegalDocumentId id, QWidget *parent = nullptr);

    LegalDocumentId id() const { return m_id; }
    // The content shown now (resolved at each build).
    const LegalDocumentContent &content() const { return m_content; }
    QScrollArea *sectionsArea() const { return m_scroll; }
    ZQButton *closeButton() const { return m_closeButton; }
    ZQButton *closeIcon() const { return m_closeIcon; }
    // The widget of each section, in order, named by its section id.
    QList<QWidget *> sectionWidgets() const;

    // Opens a document over context's window; completes when it has closed.
    static QCoro::Task<void> open(QWidget *context, LegalDocumentId id);
    static QCoro::Task<void> showTermsOfService(QWidget *context);
    static QCoro::Task<void> showPrivacyPolicy(QWidget *context);
    static QCoro::Task<void> showAiGuideline(QWidget *context);
    static QCoro::Task<void> showContactSupport(QWidget *context);

    // 85 % of the sheet's screen height, whatever the content's length.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void closeSheet();

    LegalDocumentId m_id;
    LegalDocumentContent m_content;
    ZQText *m_title = nullptr;
    ZQText *m_version = nullptr;
    ZQButton *m_closeIcon = nullptr;
    ZQButton *m_closeButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    bool m_builtDark = false;
};
