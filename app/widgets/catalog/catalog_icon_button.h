#pragma once

#include <QAbstractButton>

// A round icon button of the catalogue pages (back, view switches): a 40 px
// target with a 22 px icon, a hover tint, a focus ring, and, when checkable
// and checked, a subtle filled disc. Its tooltip is its accessible name.
class CatalogIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 40;
    static constexpr int kIcon = 22;

    CatalogIconButton(const QString &iconName, const QString &tooltip, QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return m_icon; }
    QSize sizeHint() const override { return QSize(kSide, kSide); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_icon;
    bool m_keyboardFocus = false;
};
