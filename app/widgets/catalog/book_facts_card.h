#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class ZQIconView;
class ZQText;

// One labelled value of a book card.
struct BookFact {
    QString icon;
    QString label;
    QString value;
    bool operator==(const BookFact &) const = default;
};

// One row: the icon and label in a 144 px column with the value beside it
// (20 px apart) when the row is at least 560 px wide; narrower, the value
// stands under the label (4 px apart). "Not stated in the source" is set
// small and muted, any other value in the reading face.
class BookFactRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 560;
    static constexpr int kLabelColumn = 144;
    static constexpr int kColumnGap = 20;
    static constexpr int kStackGap = 4;
    static constexpr int kIconGap = 8;

    explicit BookFactRow(BookFact fact, QWidget *parent = nullptr);

    const BookFact &fact() const { return m_fact; }
    bool sideBySide() const { return width() >= kWideFrom; }
    ZQText *valueView() const { return m_value; }
    ZQText *labelView() const { return m_label; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the parts for a width; returns the height used.
    int arrange(int width, bool apply) const;

    BookFact m_fact;
    ZQIconView *m_icon;
    ZQText *m_label;
    ZQText *m_value;
};

// A titled card of facts, the rows separated by thin dividers; rows may enter
// one after the other. Hidden when it has no fact.
class BookFactsCard : public QWidget {
    Q_OBJECT
public:
    BookFactsCard(const QString &title, QList<BookFact> facts, bool reveal = false, QWidget *parent = nullptr);
    const QList<BookFact> &facts() const { return m_facts; }
    QList<BookFactRow *> rows() const;

private:
    QList<BookFact> m_facts;
};
