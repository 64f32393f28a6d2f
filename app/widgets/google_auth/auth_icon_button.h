#pragma once

#include <QAbstractButton>

// A round icon button of the sign-in screen's app bar: the icon in the text
// colour, a soft circle on hover and press, and a tooltip that is also its
// accessible name.
class AuthIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 40;
    static constexpr int kIconSize = 22;

    AuthIconButton(const QString &iconName, const QString &tooltip, QWidget *parent = nullptr);

    QString iconName() const { return m_iconName; }
    void setTooltipText(const QString &tooltip);

    QSize sizeHint() const override { return QSize(kSide, kSide); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_iconName;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};
