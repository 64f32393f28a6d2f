#pragma once

#include "core/design/zq_text_style.h"

#include <QGlyphRun>
#include <QList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <optional>

// A number on one line in tabular figures: every digit takes the face's
// tabular form (the OpenType feature "tnum"), so all digits are equally wide
// and a changing number does not change its width. Laid out with the style's
// line height and aligned to the start side, as a one-line ZQText is.
class ZQTabularNumber : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    // The text as painted, for the layout check's contrast measure.
    Q_PROPERTY(QVariantList zqTextRuns READ textRuns)
public:
    using StyleFn = std::function<ZQTextStyle()>;

    ZQTabularNumber(const QString &text, StyleFn style, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    ZQTextStyle style() const;

    // The glyphs as drawn, with x from the start of the text and y from the
    // baseline.
    QList<QGlyphRun> glyphRuns() const;
    // Width of the text so drawn.
    qreal textWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QVariantList textRuns() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Shaped {
        QList<QGlyphRun> runs;
        qreal width = 0;
        qreal ascent = 0;
        qreal descent = 0;
        qreal lineHeight = 0;
        QFont font;
    };
    const Shaped &shaped() const;
    void invalidate();

    QString m_text;
    StyleFn m_style;
    mutable std::optional<Shaped> m_shaped;
};
