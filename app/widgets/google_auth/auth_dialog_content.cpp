/*
 * Assembles a dialog body from top to bottom in one column. Each add method appends at the end, so
 * the order of calls is the order on screen. The brightness is read once in the constructor and
 * copied into every text style and box. The action buttons share one row container, created by the
 * first addAction(), and a click closes the sheet with that button's value.
 */
#include "widgets/google_auth/auth_dialog_content.h"

#include "core/design/app_theme.h"
#include "core/design/zq_flow_layout.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_radius.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "widgets/adaptive_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A rounded box in the subtle surface colour holding one address.
class EmailBox : public QWidget {
public:
    EmailBox(const QString &email, bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 10, 14, 10);
        auto *text = new ZQText(email, [dark] { return ZQTypography::bodyMedium(ZQColors::ink(dark)); }, this);
        text->setObjectName(QStringLiteral("email"));
        // An address keeps its left to right order even inside a right to left dialog.
        text->setTextDirection(Qt::LeftToRight);
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(ZQRadius::xsBorder().path(QRectF(rect())), ZQColors::surfaceSubtle(m_dark));
    }

private:
    bool m_dark;
};
} // namespace

AuthDialogContent::AuthDialogContent(AdaptiveSheet *sheet) : m_sheet(sheet)
{
    // Looks up the theme at the sheet's parent rather than at the sheet; without a sheet the
    // lookup gets null.
    m_dark = AppTheme::isDarkAt(sheet ? sheet->parentWidget() : nullptr);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 24, 24, 20);
    m_column->setSpacing(12);
}

void AuthDialogContent::addTitle(const QString &title, const QString &iconName)
{
    const bool dark = m_dark;
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // Without an icon name the title starts at the edge. With one, the icon is aligned to the top,
    // so it stays beside the first line of a title that wraps.
    if (!iconName.isEmpty())
        row->addWidget(new ZQIconView(iconName, 24, ZQColors::ink(dark), this), 0, Qt::AlignTop);
    auto *text = new ZQText(title, [dark] { return AppTheme::forBrightness(dark).dialog.titleStyle; }, this);
    text->setObjectName(QStringLiteral("dialogTitle"));
    row->addWidget(text, 1);
    m_column->addLayout(row);
}

void AuthDialogContent::addText(const QString &text, bool emphasised)
{
    const bool dark = m_dark;
    auto *label = new ZQText(text, [dark, emphasised] {
        const ZQDialogTheme dialog = AppTheme::forBrightness(dark).dialog;
        return emphasised ? dialog.contentStyle.withColor(dialog.titleColor).withWeight(600) : dialog.contentStyle;
    }, this);
    m_column->addWidget(label);
}

void AuthDialogContent::addEmailBox(const QString &email, const QString &objectName)
{
    auto *box = new EmailBox(email, m_dark, this);
    box->setObjectName(objectName.isEmpty() ? QStringLiteral("emailBox") : objectName);
    m_column->addWidget(box);
}

void AuthDialogContent::addWidget(QWidget *widget)
{
    // Reparenting makes the dialog body the owner of the widget, which is then deleted with it.
    widget->setParent(this);
    m_column->addWidget(widget);
}

ZQButton *AuthDialogContent::addAction(ZQButton::Variant variant, const QString &label, const QVariant &value,
                                       const QString &objectName)
{
    // The container takes its place in the column at the first action, so titles, texts and boxes
    // have to be added before that or they land below the buttons. The extra spacing of 8 adds to
    // the column's 12, a gap of 20.
    if (!m_actions) {
        m_actions = new QWidget(this);
        auto *flow = new ZQFlowLayout(m_actions, 8, 8);
        flow->setRowAlignment(Qt::AlignTrailing);
        m_column->addSpacing(8);
        m_column->addWidget(m_actions);
    }
    auto *button = new ZQButton(variant, label, QString(), m_actions);
    button->setObjectName(objectName);
    m_actions->layout()->addWidget(button);
    // The click handler holds its own guarded pointer, so a click after the sheet has gone does
    // nothing.
    QPointer<AdaptiveSheet> sheet = m_sheet;
    connect(button, &QAbstractButton::clicked, this, [sheet, value] {
        if (sheet)
            sheet->close(value);
    });
    return button;
}
