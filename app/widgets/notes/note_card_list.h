#pragma once

#include "models/bookmark_model.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QPixmap>
#include <QRegion>
#include <QTimer>

#include <functional>

class NoteListModel;

// The saved-notes cards: one or two per row, every card the same height.
// Only the rows in view are painted and nothing is made per note, so ten
// thousand notes scroll like ten. A click on a card reports its note. Cards
// fade and rise in as they come into view, a card that changes (what it
// shows, its hover border) eases into the change over 220 ms, and motion is
// kept only for the cards on screen.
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

    // Entrance progress of a shown card (1 once it is in, or for a card not
    // in view), and whether any card on screen is still moving.
    double entranceOf(int index) const;
    bool animating() const { return m_frame.isActive(); }
    // The time the motion is measured by (tests step it by hand).
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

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
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // What one card shows.
    struct Face {
        QString meta;
        Qt::LayoutDirection metaDirection = Qt::LeftToRight;
        QString title;
        QString snippet;
        QString query;
        bool operator==(const Face &other) const
        {
            return title == other.title && snippet == other.snippet && meta == other.meta && query == other.query;
        }
    };
    // The motion of one card in view.
    struct Motion {
        qint64 enteredAt = 0;
        Face face;
        Face previous;
        bool stale = false;     // the notes or the language changed since the face was read
        qint64 changedAt = -1;  // -1: no change shown
        bool hover = false;
        double hoverFrom = 0;
        qint64 hoverAt = -1;    // -1: at rest
        // While the card comes in or changes, its texts are laid out once
        // into pictures that each frame only blends; dropped once it rests.
        QPixmap picture;
        QPixmap previousPicture;
    };

    void updateScrollBar();
    void setHovered(int index);
    void markFacesStale();
    qint64 now() const;
    Face faceAt(int index) const;
    static double hoverOf(const Motion &m, qint64 now);
    void paintCard(QPainter &painter, const QRect &rect, Motion &m, double change, double hover, bool dark,
                   bool moving) const;
    QPixmap textPicture(const QSize &size, const Face &face, bool dark) const;
    void paintTexts(QPainter &painter, const QRect &rect, const Face &face, bool dark) const;

    QPointer<NoteListModel> m_model;
    int m_columns = 1;
    int m_hovered = -1;
    QHash<int, Motion> m_motion;
    QString m_faceLanguage;
    QTimer m_frame;
    QRegion m_moving; // the cards that move, repainted by each frame
    QElapsedTimer m_clock;
    Clock m_testClock;
};
