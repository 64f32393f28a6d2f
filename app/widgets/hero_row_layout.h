#pragma once

#include <QLayout>
#include <functional>

// Two views side by side (the first taking the rest of the width, the second
// a fixed width) or, when the width given to the layout is too small, one
// above the other at full width. The arrangement is chosen each time the
// layout is given a geometry, so it follows the width it really has, however
// the page came to be shown.
class HeroRowLayout : public QLayout {
public:
    // True when the two views go side by side at this width.
    using Rule = std::function<bool(int width)>;

    HeroRowLayout(QWidget *parent, Rule sideBySide, int trailingWidth, int rowGap, int columnGap);
    ~HeroRowLayout() override;

    // The first added view leads, the second trails.
    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    bool sideBySide(int width) const;
    // The arrangement of the last geometry.
    bool isSideBySide() const { return m_side; }

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> visibleItems() const;

    QList<QLayoutItem *> m_items;
    Rule m_rule;
    int m_trailingWidth;
    int m_rowGap;
    int m_columnGap;
    bool m_side = false;
};
