#pragma once

#include <QWidget>

// Placeholder cards shown while a list loads, each entering like ZQReveal.
class ZQSkeletonList : public QWidget {
    Q_OBJECT
public:
    ZQSkeletonList(int count, int height, QWidget *parent = nullptr);

    int count() const { return m_count; }

private:
    int m_count;
};

// One placeholder card: three bars on a card surface.
class ZQSkeletonCard : public QWidget {
    Q_OBJECT
public:
    explicit ZQSkeletonCard(int height, QWidget *parent = nullptr);
    // The bars (180 x 16, 260 x 10, 120 x 10) spread from top to bottom at the start edge.
    static std::vector<QRectF> bars(const QRectF &inner, Qt::LayoutDirection direction);

protected:
    void paintEvent(QPaintEvent *event) override;
};
