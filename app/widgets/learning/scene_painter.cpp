#include "widgets/learning/scene_painter.h"

#include "core/design/app_fonts.h"
#include "core/design/zq_typography.h"
#include "widgets/learning/scene_op.h"
#include "core/motion/motion_math.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>
#include <QFontMetricsF>
#include <QTextLayout>

namespace scene {
namespace {
constexpr double kSignScale = 1.3;
} // namespace

QColor inkColor(bool dark) { return dark ? QColor(0xF5, 0xF5, 0xF5) : QColor(0x17, 0x17, 0x17); }
QColor paperColor(bool dark) { return dark ? QColor(0x15, 0x15, 0x15) : QColor(0xF6, 0xF6, 0xF6); }

ScenePainter ScenePainter::styled(const OpList *ops, double t, bool dark)
{
    ScenePainter painter;
    painter.ops = ops;
    painter.t = t;
    painter.ink = inkColor(dark);
    painter.paper = paperColor(dark);
    painter.bodyStyle = ZQTypography::body(painter.ink);
    painter.arabicStyle = ZQTypography::arabicDisplay(painter.ink);
    return painter;
}

void ScenePainter::paint(QPainter &p, QSizeF size) const
{
    const double s = sceneScale(size);
    if (s <= 0 || !ops || ops->isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    p.translate((size.width() - kWidth * s) / 2, (size.height() - kHeight * s) / 2);
    p.scale(s, s);
    const double lw = baseLineWidth(s);
    for (const Op &op : *ops)
        drawOp(p, op, lw, s);
    p.restore();
}

void ScenePainter::drawOp(QPainter &p, const Op &op, double lw, double s) const
{
    const OpState state = stateAt(op, t);
    if (!state.visible)
        return;
    const QColor color = MotionMath::atOpacity(ink, state.alpha);
    if (op.kind == Sk::text) {
        drawText(p, op.text, QPointF(state.x, state.y), color, op.size, s);
        return;
    }
    const auto pen = [&](double width, double opacity = 1) {
        return QPen(MotionMath::atOpacity(ink, state.alpha * opacity), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    };
    for (const Piece &piece : piecesOf(op, state, lw)) {
        switch (piece.kind) {
        case Piece::Fill:
            p.fillPath(piece.path, MotionMath::atOpacity(ink, state.alpha * piece.opacity));
            break;
        case Piece::Stroke: {
            QPainterPath path = piece.path;
            if (op.dash)
                path = dashedPath(path, 2.2 * lw, 1.8 * lw);
            if (op.draw && state.e < 1)
                path = partialPath(path, state.e);
            p.strokePath(path, pen(1.15 * lw));
            break;
        }
        case Piece::StrokeDirect:
            p.strokePath(piece.path, pen(piece.width > 0 ? piece.width : 1.15 * lw));
            break;
        case Piece::Glow: {
            if (piece.radius <= 0)
                break;
            QRadialGradient g(piece.centre, piece.radius);
            g.setColorAt(0, MotionMath::atOpacity(ink, state.alpha * 0.34));
            g.setColorAt(1, MotionMath::atOpacity(ink, 0));
            p.fillPath(piece.path, g);
            break;
        }
        case Piece::PaperFill:
            p.fillPath(piece.path, MotionMath::atOpacity(paper, state.alpha));
            break;
        }
    }
}

QFont ScenePainter::textFont(const QString &text, double px, const QPaintDevice *device) const
{
    const bool arabic = isArabicText(text);
    const ZQTextStyle &style = arabic ? arabicStyle : bodyStyle;
    QFont font = style.font();
    QStringList families = font.families();
    for (const char *face : {AppFonts::kArabicUI, AppFonts::kArabic})
        if (!families.contains(QLatin1String(face)))
            families << QLatin1String(face);
    AppFonts::ensureLoaded(families);
    font.setFamilies(families);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    font.setPointSizeF(px * 72.0 / dpi);
    return font;
}

QRectF ScenePainter::layoutText(QTextLayout &layout, const QString &text, double px, const QPaintDevice *device) const
{
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(laid);
    const QFont font = textFont(text, px, device);
    layout.setFont(font);
    // The sign U+FDFA holds a whole phrase in one glyph: in a Latin text it
    // is set a size larger in the Arabic display face, which has it.
    QList<QTextLayout::FormatRange> formats;
    if (!isArabicText(text))
        for (qsizetype k = laid.indexOf(QChar(0xFDFA)); k >= 0; k = laid.indexOf(QChar(0xFDFA), k + 1)) {
            QTextLayout::FormatRange range;
            range.start = int(k);
            range.length = 1;
            QFont sign = textFont(QStringLiteral("\u0627"), px * kSignScale, device);
            range.format.setFont(sign);
            formats << range;
        }
    layout.setFormats(formats);
    const QFontMetricsF metrics(font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(isArabicText(text) ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignHCenter);
    layout.setTextOption(option);
    // Line height 1.15: the glyphs' ascent and descent scaled to fill it.
    const double lineHeight = 1.15 * px;
    QList<QTextLine> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
        line.setLineWidth(line.naturalTextWidth());
        lines << line;
    }
    layout.endLayout();
    const double height = lineHeight * lines.size();
    double width = 0;
    double top = -height / 2;
    for (QTextLine &line : lines) {
        // The style's own face sets the line, whatever a fallback face adds.
        const double natural = metrics.ascent() + metrics.descent();
        const double baseline = natural > 0 ? metrics.ascent() * lineHeight / natural : lineHeight * 0.8;
        line.setPosition(QPointF(-line.naturalTextWidth() / 2, top + baseline - line.ascent()));
        width = std::max(width, line.naturalTextWidth());
        top += lineHeight;
    }
    return {-width / 2, -height / 2, width, height};
}

QRectF ScenePainter::textBox(const QString &text, QPointF centre, double size, double s, const QPaintDevice *device) const
{
    const double px = textPixelSize(size, s);
    if (text.isEmpty() || px <= 0)
        return {};
    QTextLayout layout(QString(), QFont(), device);
    const QRectF box = layoutText(layout, text, px, device);
    return {centre.x() + box.x() / s, centre.y() + box.y() / s, box.width() / s, box.height() / s};
}

void ScenePainter::drawText(QPainter &p, const QString &text, QPointF centre, const QColor &color, double size,
                            double s) const
{
    const double px = textPixelSize(size, s);
    if (text.isEmpty() || px <= 0)
        return;
    QTextLayout layout(QString(), QFont(), p.device());
    layoutText(layout, text, px, p.device());
    p.save();
    p.translate(centre);
    p.scale(1 / s, 1 / s);
    p.setPen(color);
    layout.draw(&p, QPointF(0, 0));
    p.restore();
}

} // namespace scene
