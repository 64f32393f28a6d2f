#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// One count of a book card: an icon, the value and its label.
struct BookStat {
    QString icon;
    QString label;
    QString value;
    bool operator==(const BookStat &) const = default;
};

// A row of equal-width tiles, 12 px apart, one per count: the icon, the value
// large on one line, the label small under it. Hidden when it has no count.
class BookStatStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 12;

    explicit BookStatStrip(QList<BookStat> stats, QWidget *parent = nullptr);
    const QList<BookStat> &stats() const { return m_stats; }

private:
    QList<BookStat> m_stats;
};
