#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QList>
#include <QString>
#include <QTextEdit>
#include <QTimer>
#include <QVarLengthArray>
#include <QWidget>

#include <optional>

class QTextDocument;
class QVBoxLayout;

// One block of an answer in one direction, rendered from Markdown: read-only,
// selectable, exactly as tall as its text. It loads no resource (an image
// shows its alternative text) and follows no link.
//
// Its text is laid out once per width: the heights of the last few widths
// asked are kept, and the size hints are measured once. Away from the
// window's visible area, a new width gets the height of the nearest width
// measured, and the text is laid out again later (catchUp).
class ScholarlyAnswerBlock : public QTextEdit {
    Q_OBJECT
public:
    ScholarlyAnswerBlock(const QString &markdown, Qt::LayoutDirection direction, const QColor &color,
                         const QColor &secondaryColor, QWidget *parent = nullptr);
    ~ScholarlyAnswerBlock() override;

    const QString &markdown() const { return m_markdown; }
    // Where the rounded panels under block quotes go, in document coordinates.
    QList<QRectF> quotePanels() const;
    // The marker of each list item and where it goes, in document
    // coordinates: a number drawn as text from `origin` on the item's first
    // baseline, or a bullet ("•", "◦", "▪") drawn as a shape in `shape`.
    struct ListMarker {
        QString text;
        QPointF origin;
        QRectF shape; // empty for numbers
        QFont font;
        QColor color;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    };
    QList<ListMarker> listMarkers() const;
    Qt::LayoutDirection direction() const { return m_direction; }

    // When set, a click (not a drag or a selection) on a link hands an http or
    // https address to the system browser; other links stay text.
    void setOpensLinks(bool opens);
    bool opensLinks() const { return m_opensLinks; }
    // Hands href to the system browser when it is a plain web address; false
    // for any other scheme or when the system cannot open it.
    static bool openWebLink(const QString &href);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Lays the text out at the view's width when that was left for later;
    // true when its height changed.
    bool catchUp();
    // A height was estimated, or a new width not laid out yet.
    bool isBehind() const { return m_behind; }

    // Where the last line's glyphs end, in document coordinates (they may
    // reach below the laid-out height).
    static qreal inkBottom(const QTextDocument *document);

    // Lays `markdown` out into `document` in the answer's styles.
    static void build(QTextDocument *document, const QString &markdown, Qt::LayoutDirection direction,
                      const QColor &color, const QColor &secondaryColor);

signals:
    // Something was left for catchUp.
    void fellBehind();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Lays the shown text out at width (when it is not already) and gives its height.
    int measure(int width) const;
    void layOutAt(int width) const;
    std::optional<int> knownHeight(int width) const;
    bool awayFromView() const;

    QString m_markdown;
    bool m_opensLinks = false;
    QString m_pressedAnchor;
    QPoint m_pressPos;
    Qt::LayoutDirection m_direction;
    QColor m_color;
    QColor m_secondaryColor;
    QSize m_sizeHint;
    QSize m_minimumSizeHint;
    // Heights by width, the most recently used last.
    mutable QVarLengthArray<std::pair<int, int>, 4> m_heights;
    mutable int m_layoutWidth = -1; // the width the shown text is laid out at
    mutable bool m_behind = false;
    bool m_placed = false; // given a width by its layout at least once
};

// An assistant's answer shown block by block, each block in its own direction
// (Arabic blocks right to left in the Arabic reading face), Arabic phrases in
// Latin prose kept in their own direction.
class ScholarlyAnswer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBlockSpacing = 12;

    ScholarlyAnswer(QString text, QColor color, QColor secondaryColor, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    QColor color() const { return m_color; }
    QColor secondaryColor() const { return m_secondaryColor; }
    void setText(const QString &text);
    void setColors(const QColor &color, const QColor &secondaryColor);
    // Lets a click on an http or https link open it in the system browser.
    void setOpensLinks(bool opens);

    // The rendered blocks, top to bottom. A long answer makes the views of
    // its first screenful at once and the others over the next turns.
    QList<ScholarlyAnswerBlock *> blocks() const;
    // Every block has its view and is laid out at the answer's width.
    bool isComplete() const { return m_pending.isEmpty() && !m_work.isActive(); }

    // Roughly how many pixels the views made at once cover (tests shorten it).
    static void setFirstScreenPxForTests(int px);

signals:
    // Every block has its view and is laid out at the answer's width.
    void completed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Pending {
        QString markdown;
        Qt::LayoutDirection direction;
    };
    void rebuild();
    QVBoxLayout *addGroup();
    void addBlock(QVBoxLayout *group, const Pending &block);
    // One turn's share of the work left: views left behind first, then new views.
    void work();

    QString m_text;
    QColor m_color;
    QColor m_secondaryColor;
    bool m_opensLinks = false;
    QList<Pending> m_pending;
    QTimer m_work;
};
