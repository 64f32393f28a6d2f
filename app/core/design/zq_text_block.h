#pragma once

#include "core/design/zq_text_style.h"

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <memory>

class QPainter;

// A paragraph laid out with the style's line height: every line box is
// size x height pixels tall with the glyphs centred in it, as the design
// defines line height (Qt's own line spacing is the face's). Lines break at
// word boundaries; only a word longer than the line breaks inside.
class ZQTextBlock {
public:
    ZQTextBlock(QString text, const ZQTextStyle &style, const QFont &inherited = QFont());

    // Lays out within width (a negative width: one unwrapped line per paragraph).
    // maxLines 0 means no limit; a cut last line ends in an ellipsis. With
    // maxHeight set, only the lines that fit in it are kept, the last of them
    // ending in an ellipsis when lines were left out.
    // Qt::LayoutDirectionAuto takes the direction of the first strong letter.
    void layout(qreal width, int maxLines = 0, Qt::Alignment alignment = Qt::AlignLeading,
                Qt::LayoutDirection direction = Qt::LeftToRight, qreal maxHeight = -1);

    QSizeF size() const { return m_size; } // widest line x total height
    int lineCount() const { return m_lineCount; }
    qreal lineHeight() const { return m_lineHeight; }
    // Some of the text was left out (maxLines, maxHeight or a width narrower
    // than a one-line text).
    bool elided() const { return m_elided; }
    const QFont &font() const { return m_font; }
    // The line box height the style fixes, if it does (else the face's).
    std::optional<double> fixedLineHeight() const { return m_fixedLineHeight; }
    // The direction the paragraph was laid out in.
    Qt::LayoutDirection direction() const { return m_direction; }
    // The text of each line as laid out (an elided last line with its ellipsis).
    QStringList lines() const;
    void draw(QPainter *painter, const QPointF &topLeft, const QColor &color) const;

    // Where the text of each drawn line lies, with the block drawn at (0, 0):
    // from its left to its right end, on its baseline.
    struct LineGeometry {
        qreal left = 0;
        qreal right = 0;
        qreal baseline = 0;
    };
    QList<LineGeometry> lineGeometry() const;

    // The natural width of the text on one line.
    qreal naturalWidth() const;
    // The width of the widest word: the narrowest width that wraps without
    // breaking a word.
    qreal longestWordWidth() const;

private:
    void layoutLines(qreal width, int maxLines, Qt::Alignment alignment, Qt::LayoutDirection direction);

    QString m_text;
    QFont m_font;
    std::optional<double> m_fixedLineHeight;
    std::unique_ptr<QTextLayout> m_layout;
    std::unique_ptr<QTextLayout> m_elidedLine;
    QSizeF m_size;
    qreal m_lineHeight = 0;
    // Room above the first line and below the last for glyphs whose ink
    // reaches out of their line boxes, so nothing is drawn outside the block.
    qreal m_overflowTop = 0;
    qreal m_overflowBottom = 0;
    int m_lineCount = 0;
    bool m_elided = false;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
};
