/*
 * Shapes a short text once, swaps its glyphs for their tabular forms, places them anew from x = 0
 * and keeps the result. Size hints, the reported text run and painting read that one result
 * through shaped(), so they agree on width and height. A new text, font, layout direction or
 * locale goes through invalidate(), which drops it. The style's font is read only while shaping,
 * but its colour is asked for at each paint.
 */
#include "core/design/zq_tabular_number.h"

#include "core/app_config.h"
#include "core/design/open_type_features.h"
#include "core/design/zq_text_runs.h"

#include <QEvent>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

ZQTabularNumber::ZQTabularNumber(const QString &text, StyleFn style, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(std::move(style))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&AppConfig::localeNotifier(), &ChangeNotifier::changed, this, &ZQTabularNumber::invalidate);
}

void ZQTabularNumber::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
}

ZQTextStyle ZQTabularNumber::style() const { return m_style ? m_style() : ZQTextStyle(); }

void ZQTabularNumber::invalidate()
{
    m_shaped.reset();
    updateGeometry();
    update();
}

const ZQTabularNumber::Shaped &ZQTabularNumber::shaped() const
{
    if (m_shaped)
        return *m_shaped;
    Shaped s;
    const ZQTextStyle st = style();
    s.font = st.font(font());
    QTextLayout layout(m_text, s.font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The width only has to be ample, and where the line sits within it does not matter: the x
    // positions below serve only to sort the glyphs.
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    const QFontMetricsF metrics(s.font);
    s.lineHeight = st.lineHeightPx().value_or(metrics.lineSpacing());
    s.ascent = line.isValid() ? line.ascent() : metrics.ascent();
    s.descent = line.isValid() ? line.descent() : metrics.descent();
    // The raw font's advances leave out letter spacing, so it is added by hand below; percentage
    // spacing counts as 0.
    const qreal spacing = s.font.letterSpacingType() == QFont::AbsoluteSpacing ? s.font.letterSpacing() : 0;

    // Qt lays the glyphs out with the face's default (proportional) digits;
    // each glyph is swapped for its tabular form and the run placed again.
    struct Placed {
        qreal x;
        int run;
        int glyph;
    };
    QList<QGlyphRun> runs = line.isValid() ? line.glyphRuns() : QList<QGlyphRun>();
    QList<Placed> order;
    QList<QList<quint32>> glyphs;
    QList<QList<QPointF>> advances;
    for (int r = 0; r < runs.size(); ++r) {
        const QRawFont raw = runs[r].rawFont();
        // A glyph without an entry in this map keeps its own id, so characters that have no
        // tabular form stay as they are.
        const QHash<quint32, quint32> tabular = OpenTypeFeatures::singleSubstitutions(raw, "tnum");
        QList<quint32> ids = runs[r].glyphIndexes();
        for (quint32 &id : ids)
            id = tabular.value(id, id);
        const QList<QPointF> positions = runs[r].positions();
        for (int g = 0; g < ids.size() && g < positions.size(); ++g)
            order.append({positions[g].x(), r, g});
        advances.append(raw.advancesForGlyphIndexes(ids));
        glyphs.append(ids);
    }
    // The text may fall into several runs, so their glyphs are merged into one order from left to
    // right for a single pen position to pass over.
    std::stable_sort(order.begin(), order.end(), [](const Placed &a, const Placed &b) { return a.x < b.x; });
    QList<QList<QPointF>> placed(runs.size());
    for (int r = 0; r < runs.size(); ++r)
        placed[r].resize(glyphs[r].size());
    // With advances 10, 6 and 10 and a spacing of 1 the glyphs land at 0, 11 and 18; x ends at 29
    // and the width is 28, without the spacing after the last glyph.
    qreal x = 0;
    for (const Placed &p : order) {
        placed[p.run][p.glyph] = QPointF(x, 0);
        x += advances[p.run].value(p.glyph).x() + spacing;
    }
    for (int r = 0; r < runs.size(); ++r) {
        runs[r].setGlyphIndexes(glyphs[r]);
        runs[r].setPositions(placed[r]);
        // An empty rectangle makes the run work out its bounds from the new positions.
        runs[r].setBoundingRect(QRectF());
    }
    s.runs = runs;
    s.width = order.isEmpty() ? 0 : x - spacing;
    m_shaped = std::move(s);
    return *m_shaped;
}

QList<QGlyphRun> ZQTabularNumber::glyphRuns() const { return shaped().runs; }

qreal ZQTabularNumber::textWidth() const { return shaped().width; }

QSize ZQTabularNumber::sizeHint() const
{
    const Shaped &s = shaped();
    return QSize(int(std::ceil(s.width)), int(std::ceil(s.lineHeight)));
}

QVariantList ZQTabularNumber::textRuns() const
{
    const Shaped &s = shaped();
    const qreal left = layoutDirection() == Qt::RightToLeft ? width() - s.width : 0;
    return {ZQTextRuns::run(QRectF(left, 0, s.width, s.lineHeight), style().colorOr(palette().color(QPalette::WindowText)),
                            s.font)};
}

void ZQTabularNumber::paintEvent(QPaintEvent *)
{
    const Shaped &s = shaped();
    QPainter p(this);
    p.setPen(style().colorOr(palette().color(QPalette::WindowText)));
    const qreal left = layoutDirection() == Qt::RightToLeft ? width() - s.width : 0;
    // Centres ascent plus descent in the line height: for a height of 24, ascent 15 and descent 5
    // the baseline lies at 17.
    const qreal baseline = (s.lineHeight - (s.ascent + s.descent)) / 2 + s.ascent;
    for (const QGlyphRun &run : s.runs)
        p.drawGlyphRun(QPointF(left, baseline), run);
}

void ZQTabularNumber::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        invalidate();
    QWidget::changeEvent(event);
}
