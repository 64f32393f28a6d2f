#pragma once

#include <QLayout>
#include <QList>

// Lays items out in rows from the start edge (right in a right-to-left
// widget), starting a new row when the next item would not fit, so chips
// and buttons wrap instead of being squeezed. Each item keeps its size hint
// (never less than its minimum); the layout's height follows its width.
class ZQFlowLayout : public QLayout {
public:
    explicit ZQFlowLayout(QWidget *parent = nullptr, int hSpacing = 8, int vSpacing = 8);
    ~ZQFlowLayout() override;

    void setRowAlignment(Qt::Alignment alignment) { m_rowAlignment = alignment; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places (or only measures) the items in rect; returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
    Qt::Alignment m_rowAlignment = Qt::AlignLeading;
};
