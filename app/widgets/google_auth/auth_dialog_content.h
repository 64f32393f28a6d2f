#pragma once

#include "core/design/zq_button.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

class AdaptiveSheet;
class QVBoxLayout;

// The body of a dialog in the application's rounded dialog style: an
// optional icon and title, texts, e-mail boxes, then the actions at the end,
// wrapping to a new row when the dialog is narrow. Each action closes the
// dialog with its value.
class AuthDialogContent : public QWidget {
    Q_OBJECT
public:
    explicit AuthDialogContent(AdaptiveSheet *sheet);

    void addTitle(const QString &title, const QString &iconName = QString());
    // A paragraph; emphasised: in the title colour and a heavier weight.
    void addText(const QString &text, bool emphasised = false);
    // An address in a rounded box, set left to right in every language.
    void addEmailBox(const QString &email, const QString &objectName = QString());
    void addWidget(QWidget *widget);
    ZQButton *addAction(ZQButton::Variant variant, const QString &label, const QVariant &value,
                        const QString &objectName);

    AdaptiveSheet *sheet() const { return m_sheet; }

private:
    QPointer<AdaptiveSheet> m_sheet;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_actions = nullptr;
    bool m_dark = false;
};
