#pragma once

#include <QAbstractButton>

// A round 40 px icon button of the app bars and toolbars: a 22 px icon in the
// text colour, a soft tint on hover and press, a ring under keyboard focus,
// and, when checkable, a filled disc while checked (a muted icon while not).
// Its tooltip is also its accessible name.
class RoundIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 40;
    static constexpr int kIconSize = 22;

    RoundIconButton(const QString &iconName, const QString &tooltip, QWidget *parent = nullptr);

    QString iconName() const { return m_iconName; }
    void setIconName(const QString &name);
    void setTooltipText(const QString &tooltip);

    QSize sizeHint() const override { return QSize(kSide, kSide); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_iconName;
    bool m_keyboardFocus = false;
};
