#pragma once

#include <QAbstractButton>

// A choice chip painted from the theme's chip style: a pill, subtle fill,
// ink fill with a light label when checked, no check mark.
class ZQChipButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZQChipButton(const QString &label = QString(), QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
