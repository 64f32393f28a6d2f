#pragma once

#include <QAbstractButton>

// A round 40-pixel icon button of the notes screens, tinted with the text
// colour, with a soft hover and press fill; its tooltip names the action.
class NoteIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 40;
    static constexpr int kIconSize = 22;

    NoteIconButton(const QString &iconName, const QString &tooltip, QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }

    QSize sizeHint() const override { return QSize(kSize, kSize); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_iconName;
    bool m_hovered = false;
};
