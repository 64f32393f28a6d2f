#pragma once

#include <QWidget>

// Holds one child at most maxWidth wide, centred horizontally, as tall as
// itself.
class CentredColumn : public QWidget {
    Q_OBJECT
public:
    CentredColumn(QWidget *child, int maxWidth, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    int maxWidth() const { return m_maxWidth; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void followChildInPolicy();

    QWidget *m_child;
    int m_maxWidth;
};
