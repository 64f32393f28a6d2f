#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QList>
#include <QString>
#include <QTextEdit>
#include <QWidget>

#include <memory>

class QTextDocument;

// One block of an answer in one direction, rendered from Markdown: read-only,
// selectable, exactly as tall as its text. It loads no resource (an image
// shows its alternative text) and follows no link.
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

    // Where the last line's glyphs end, in document coordinates (they may
    // reach below the laid-out height).
    static qreal inkBottom(const QTextDocument *document);

    // Lays `markdown` out into `document` in the answer's styles.
    static void build(QTextDocument *document, const QString &markdown, Qt::LayoutDirection direction,
                      const QColor &color, const QColor &secondaryColor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_markdown;
    bool m_opensLinks = false;
    QString m_pressedAnchor;
    QPoint m_pressPos;
    Qt::LayoutDirection m_direction;
    QColor m_color;
    QColor m_secondaryColor;
    std::unique_ptr<QTextDocument> m_measure; // the same text, laid out at asked widths
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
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

    // The rendered blocks, top to bottom.
    QList<ScholarlyAnswerBlock *> blocks() const;

private:
    void rebuild();

    QString m_text;
    QColor m_color;
    QColor m_secondaryColor;
    bool m_opensLinks = false;
};
