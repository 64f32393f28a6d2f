#pragma once

#include "models/bookmark_model.h"

#include <QAbstractScrollArea>
#include <QPointer>

class NoteListModel;

// The saved-notes cards: one or two per row, every card the same height.
// Only the rows in view are painted and nothing is made per note, so ten
// thousand notes scroll like ten. A click on a card reports its note.
class NoteCardList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kSpacing = 12;
    static constexpr int kPadding = 18;
    static constexpr int kCorner = 20;

    explicit NoteCardList(NoteListModel *model, QWidget *parent = nullptr);

    void setColumns(int columns);
    int columns() const { return m_columns; }
    int rowHeight() const;
    // The card of a shown note in viewport coordinates (right to left: the
    // first card of a row on the right).
    QRect cardRect(int index) const;
    // The shown note under a viewport point, or -1.
    int indexAt(const QPoint &point) const;
    // The shown notes whose cards intersect the viewport.
    QPair<int, int> visibleRange() const;
    void scrollToTop();

    // A card's title and snippet are each laid out in their own direction
    // and aligned to its start.
    static Qt::LayoutDirection titleDirectionOf(const QString &title);
    static Qt::LayoutDirection snippetDirectionOf(const QString &snippet);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void noteActivated(const BookmarkModel &note);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void updateScrollBar();
    void paintCard(QPainter &painter, const QRect &rect, int index, bool dark) const;

    QPointer<NoteListModel> m_model;
    int m_columns = 1;
    int m_hovered = -1;
};
