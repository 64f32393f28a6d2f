#pragma once

#include "core/design/zq_text_block.h"
#include "core/design/zq_text_style.h"

#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A painted label that lays text out with the design's line height, wraps at
// word boundaries, and cuts at maxLines with an ellipsis. Its minimum width is
// its longest word (a one-line text: the whole text), and lines that do not fit
// its height are left out, the last shown one ending in an ellipsis. A style
// function is evaluated again whenever the interface language changes, so the
// face follows the language.
class ZQText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    // What the last layout cut that no line limit asked for (layout check).
    Q_PROPERTY(QString zqTextCut READ textCut)
    // The text as painted, for the layout check's contrast measure.
    Q_PROPERTY(QVariantList zqTextRuns READ textRuns)
public:
    using StyleFn = std::function<ZQTextStyle()>;

    explicit ZQText(QWidget *parent = nullptr);
    ZQText(const QString &text, StyleFn style, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setStyle(StyleFn style);
    void setStyle(const ZQTextStyle &style);
    ZQTextStyle style() const;
    // Alignment of the lines (Qt::AlignLeading, AlignHCenter, ...; start by
    // default), plus Qt::AlignVCenter to centre the text in a taller widget.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }
    // A line limit: text beyond it is cut with an ellipsis. 0: no limit, the
    // text is never cut on purpose.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // One line per paragraph without wrapping.
    void setWrap(bool wrap);
    // Forces a direction (e.g. left to right) instead of the widget's.
    void setTextDirection(std::optional<Qt::LayoutDirection> direction);
    // Overrides the style's colour; without either, the palette's text colour.
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override;
    // The laid-out lines at the current width (tests and callers that measure).
    int lineCount() const;
    QStringList lines() const;
    // The direction the text is laid out in: the one forced, else the view's.
    Qt::LayoutDirection paragraphDirection() const;
    qreal lineHeight() const;
    // Empty when the text shows whole (or is cut only at its line limit);
    // otherwise what was left out at the current size.
    QString textCut() const;
    // The colour the text is painted in at this moment.
    QColor paintColor() const;
    QVariantList textRuns() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Qt::LayoutDirection direction() const;
    // Laid out at width; with maxHeight, only the lines that fit in it.
    std::shared_ptr<const ZQTextBlock> block(qreal width, qreal maxHeight = -1) const;
    // The font and fixed line height a block of the text gets from this
    // style and inherited font.
    struct Typeface {
        ZQTextStyle style;
        QFont inherited;
        QFont font;
        std::optional<double> lineHeight;
    };
    const Typeface &typeface(const ZQTextStyle &style) const;
    qreal blockTop(const ZQTextBlock &b) const;
    void invalidate();

    QString m_text;
    StyleFn m_style;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    int m_maxLines = 0;
    bool m_wrap = true;
    std::optional<Qt::LayoutDirection> m_direction;
    std::optional<QColor> m_color;

    // Everything a layout depends on. The font and line height are the ones
    // the style gives now, so a style that follows the theme or the language
    // never finds a block laid out for another.
    struct BlockKey {
        QString text;
        QFont font;
        std::optional<double> lineHeight;
        qreal width = 0;
        qreal maxHeight = 0;
        int maxLines = 0;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool wrap = true;
        bool operator==(const BlockKey &) const = default;
    };
    struct LaidOut {
        BlockKey key;
        std::shared_ptr<const ZQTextBlock> block;
    };
    // The last few blocks laid out, newest first: a layout pass asks the
    // size hint, the height for a width and the paint the same questions
    // many times, and shaping the text is what costs.
    static constexpr int kLaidOutKept = 4;
    mutable std::vector<LaidOut> m_laidOut;
    mutable std::optional<std::pair<BlockKey, qreal>> m_longestWord;
    // Worked out again only when the style or the inherited font changes:
    // matching the font costs more than finding the block it keys.
    mutable std::optional<Typeface> m_typeface;
};
