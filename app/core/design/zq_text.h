#pragma once

#include "core/design/zq_text_block.h"
#include "core/design/zq_text_style.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

// A painted label that lays text out with the design's line height, wraps,
// and cuts at maxLines with an ellipsis. A style function is evaluated again
// whenever the interface language changes, so the face follows the language.
class ZQText : public QWidget {
    Q_OBJECT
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
    void setMaxLines(int lines);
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
    qreal lineHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Qt::LayoutDirection direction() const;
    ZQTextBlock block(qreal width) const;
    void invalidate();

    QString m_text;
    StyleFn m_style;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    int m_maxLines = 0;
    bool m_wrap = true;
    std::optional<Qt::LayoutDirection> m_direction;
    std::optional<QColor> m_color;
};
