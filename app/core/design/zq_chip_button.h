#pragma once

#include <QAbstractButton>
#include <QVariantList>

// A choice chip painted from the theme's chip style: a pill, subtle fill,
// ink fill with a light label when checked, no check mark; a ring in the
// label's colour while the keyboard is on it. It is never
// narrower than its label: rows of chips wrap or scroll instead.
class ZQChipButton : public QAbstractButton {
    Q_OBJECT
    // What the label lost at the current size (layout check).
    Q_PROPERTY(QString zqTextCut READ textCut)
    // The label as painted, for the layout check's contrast measure.
    Q_PROPERTY(QVariantList zqTextRuns READ textRuns)
public:
    explicit ZQChipButton(const QString &label = QString(), QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Empty when the label shows whole.
    QString textCut() const;
    QVariantList textRuns() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_keyboardFocus = false;
};
