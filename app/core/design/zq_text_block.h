#pragma once

#include "core/design/zq_text_style.h"

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPainter;

// A paragraph laid out with the style's line height: every line box is
// size x height pixels tall with the glyphs centred in it, as the design
// defines line height (Qt's own line spacing is the face's).
class ZQTextBlock {
public:
    ZQTextBlock(QString text, const ZQTextStyle &style, const QFont &inherited = QFont());

    // Lays out within width (a negative width: one unwrapped line per paragraph).
    // maxLines 0 means no limit; a cut last line ends in an ellipsis.
    void layout(qreal width, int maxLines = 0, Qt::Alignment alignment = Qt::AlignLeading,
                Qt::LayoutDirection direction = Qt::LeftToRight);

    QSizeF size() const { return m_size; } // widest line x total height
    int lineCount() const { return m_lineCount; }
    qreal lineHeight() const { return m_lineHeight; }
    bool elided() const { return m_elided; }
    const QFont &font() const { return m_font; }
    void draw(QPainter *painter, const QPointF &topLeft, const QColor &color) const;

    // The natural width of the text on one line.
    qreal naturalWidth() const;

private:
    QString m_text;
    QFont m_font;
    std::optional<double> m_fixedLineHeight;
    std::unique_ptr<QTextLayout> m_layout;
    std::unique_ptr<QTextLayout> m_elidedLine;
    QSizeF m_size;
    qreal m_lineHeight = 0;
    int m_lineCount = 0;
    bool m_elided = false;
};
