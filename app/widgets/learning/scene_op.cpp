#include "widgets/learning/scene_op.h"

#include "core/motion/motion_math.h"

#include <QLineF>
#include <QTransform>
#include <algorithm>
#include <cmath>

int scene::SceneDef::durationMs() const { return int(std::lround(duration * 1000.0)); }

namespace scene {
namespace {
constexpr double kPi = std::numbers::pi;
// Curves are flattened this many times finer than the scene unit's half.
constexpr double kFlatten = 32;

double degrees(double radians) { return radians * 180.0 / kPi; }

// The piece of a polyline from distance a to distance b along it.
QPolygonF cut(const QPolygonF &points, const std::vector<double> &cumulative, double a, double b)
{
    QPolygonF piece;
    if (points.size() < 2 || b <= a)
        return piece;
    const auto at = [&](double d) {
        auto it = std::upper_bound(cumulative.begin(), cumulative.end(), d);
        int i = std::clamp(int(it - cumulative.begin()) - 1, 0, int(points.size()) - 2);
        const double edge = cumulative[i + 1] - cumulative[i];
        const double f = edge > 0 ? std::clamp((d - cumulative[i]) / edge, 0.0, 1.0) : 0.0;
        return std::pair<int, QPointF>(i, points[i] + (points[i + 1] - points[i]) * f);
    };
    const auto [ia, pa] = at(a);
    const auto [ib, pb] = at(b);
    piece << pa;
    for (int i = ia + 1; i <= ib; ++i)
        piece << points[i];
    piece << pb;
    return piece;
}

std::vector<double> cumulativeOf(const QPolygonF &points)
{
    std::vector<double> c;
    c.reserve(points.size());
    double length = 0;
    for (int i = 0; i < points.size(); ++i) {
        if (i > 0)
            length += QLineF(points[i - 1], points[i]).length();
        c.push_back(length);
    }
    return c;
}

void addPolyline(QPainterPath &path, const QPolygonF &points)
{
    if (points.isEmpty())
        return;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
}

QPainterPath line(QPointF a, QPointF b)
{
    QPainterPath p(a);
    p.lineTo(b);
    return p;
}

QPainterPath roundedRect(QPointF centre, double w, double h, double radius)
{
    QPainterPath p;
    const QRectF box(centre.x() - w / 2, centre.y() - h / 2, w, h);
    radius = std::max(0.0, std::min(radius, std::min(w, h) / 2));
    if (radius > 0)
        p.addRoundedRect(box, radius, radius);
    else
        p.addRect(box);
    return p;
}

QPainterPath circle(QPointF centre, double r)
{
    QPainterPath p;
    addArc(p, centre, std::max(0.0, r), 0, 2 * kPi);
    p.closeSubpath();
    return p;
}

Piece piece(Piece::Kind kind, QPainterPath path, double opacity = 1, double width = 0)
{
    Piece p;
    p.kind = kind;
    p.path = std::move(path);
    p.opacity = opacity;
    p.width = width;
    return p;
}
Piece fill(QPainterPath path, double opacity = 1) { return piece(Piece::Fill, std::move(path), opacity); }
Piece stroke(QPainterPath path) { return piece(Piece::Stroke, std::move(path)); }
Piece direct(QPainterPath path, double width = 0) { return piece(Piece::StrokeDirect, std::move(path), 1, width); }
} // namespace

double easeOutCubic(double x) { return MotionMath::easeOutCubic(x); }
double easeInOutCubic(double x) { return MotionMath::easeInOutCubic(x); }

double ease(double t, double start, double dur, double (*curve)(double))
{
    if (dur <= 0)
        return t >= start ? 1.0 : 0.0;
    return curve(std::clamp((t - start) / dur, 0.0, 1.0));
}

OpState stateAt(const Op &op, double t)
{
    OpState s;
    s.e = ease(t, op.at, op.dur);
    s.m = ease(t, op.mt, op.md, easeInOutCubic);
    s.f = op.out >= 0 ? ease(t, op.out, 0.3) : 0.0;
    s.alpha = std::clamp((1 - s.f) * s.e * op.tone, 0.0, 1.0);
    s.visible = s.e > 0 && s.alpha > 0.003;
    s.x = op.x + op.fromDx * (1 - s.e) + op.mx * s.m;
    s.y = op.y + op.fromDy * (1 - s.e) + op.my * s.m;
    // A shake without length is no shake.
    if (op.sh > 0 && op.sd > 0) {
        const double k = std::clamp((t - op.st) / op.sd, 0.0, 1.0);
        const double envelope = std::sin(k * kPi);
        s.x += std::sin(47 * t + 1.7 * op.i) * op.sh * envelope;
        s.y += std::cos(53 * t + 2.3 * op.i) * op.sh * envelope;
    }
    s.r = op.r2 >= 0 ? op.r + (op.r2 - op.r) * s.m : op.r;
    return s;
}

QPointF lineEnd(const Op &op, const OpState &s)
{
    return {op.x2 + op.fromDx * (1 - s.e) + op.mx * s.m, op.y2 + op.fromDy * (1 - s.e) + op.my * s.m};
}

double sceneScale(QSizeF size)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return 0;
    return std::min(size.width() / kWidth, size.height() / kHeight);
}

double baseLineWidth(double s) { return s > 0 ? std::max(1.3 / s, 0.38) : 0.38; }

double textPixelSize(double size, double s) { return s > 0 ? std::max(size, 11.0 / s) * s : 0.0; }

bool isArabicText(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

void addArc(QPainterPath &path, QPointF centre, double radius, double a0, double sweep, bool moveTo)
{
    const QPointF start(centre.x() + radius * std::cos(a0), centre.y() + radius * std::sin(a0));
    if (moveTo)
        path.moveTo(start);
    else
        path.lineTo(start);
    if (radius <= 0 || sweep == 0)
        return;
    // Qt counts degrees counter-clockwise on screen: both angles change sign.
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    path.arcTo(box, -degrees(a0), -degrees(sweep));
}

QPainterPath polyPath(QPointF centre, int n, double r, double rot)
{
    QPainterPath p;
    for (int k = 0; k < std::max(n, 0); ++k) {
        const double a = rot - kPi / 2 + 2 * kPi * k / n;
        const QPointF v(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (k == 0)
            p.moveTo(v);
        else
            p.lineTo(v);
    }
    if (n > 0)
        p.closeSubpath();
    return p;
}

QList<QPolygonF> contours(const QPainterPath &path)
{
    QList<QPolygonF> list = path.toSubpathPolygons(QTransform::fromScale(kFlatten, kFlatten));
    for (QPolygonF &polygon : list)
        for (QPointF &p : polygon)
            p /= kFlatten;
    return list;
}

double pathLength(const QPainterPath &path)
{
    double total = 0;
    for (const QPolygonF &c : contours(path))
        total += cumulativeOf(c).back();
    return total;
}

QPainterPath partialPath(const QPainterPath &path, double fraction)
{
    if (fraction >= 1)
        return path;
    QPainterPath result;
    if (!(fraction > 0))
        return result;
    const QList<QPolygonF> list = contours(path);
    std::vector<std::vector<double>> cumulative;
    double total = 0;
    for (const QPolygonF &c : list) {
        cumulative.push_back(cumulativeOf(c));
        total += cumulative.back().back();
    }
    double remaining = fraction * total;
    for (int k = 0; k < list.size() && remaining > 0; ++k) {
        const double length = cumulative[k].back();
        addPolyline(result, cut(list[k], cumulative[k], 0, std::min(remaining, length)));
        remaining -= length;
    }
    return result;
}

QPainterPath dashedPath(const QPainterPath &path, double dash, double gap)
{
    QPainterPath result;
    if (!(dash > 0) || gap < 0)
        return result;
    for (const QPolygonF &c : contours(path)) {
        const std::vector<double> cumulative = cumulativeOf(c);
        const double length = cumulative.back();
        for (double d = 0; d < length; d += dash + gap)
            addPolyline(result, cut(c, cumulative, d, std::min(d + dash, length)));
    }
    return result;
}

QList<Piece> piecesOf(const Op &op, const OpState &s, double lw)
{
    const QPointF c(s.x, s.y);
    const double X = s.x, Y = s.y, R = s.r, w = op.w, h = op.h;
    QList<Piece> pieces;
    switch (op.kind) {
    case Sk::disc:
        pieces << fill(circle(c, R * (0.92 + 0.08 * s.e)));
        break;
    case Sk::ring:
        if (op.fill)
            pieces << fill(circle(c, R), 0.18);
        pieces << stroke(circle(c, R));
        break;
    case Sk::line:
        pieces << stroke(line(c, lineEnd(op, s)));
        break;
    case Sk::rect: {
        double height = h;
        QPointF centre = c;
        if (op.up) {
            height = s.e * h;
            centre.ry() += (h - height) / 2;
        }
        QPainterPath box = roundedRect(centre, w, height, op.r);
        pieces << (op.fill ? fill(box) : stroke(box));
        break;
    }
    case Sk::arc: {
        QPainterPath p;
        addArc(p, c, R, op.a0, op.a1 - op.a0);
        pieces << stroke(p);
        break;
    }
    case Sk::poly: {
        QPainterPath p = polyPath(c, op.n, R, op.a0);
        pieces << (op.fill ? fill(p) : stroke(p));
        break;
    }
    case Sk::text:
        break;
    case Sk::glow: {
        const double radius = R * (0.7 + 0.3 * s.e);
        Piece g = piece(Piece::Glow, circle(c, radius));
        g.centre = c;
        g.radius = radius;
        pieces << g;
        break;
    }
    case Sk::lock: {
        const double lift = op.up ? (1 - s.m) * 0.42 * h : 0.0;
        pieces << fill(roundedRect(QPointF(X, Y + 0.16 * h), w, 0.62 * h, 0.12 * w));
        const double top = Y - 0.15 * h;
        const double q = 0.33 * w;
        const double arcY = top - 0.12 * h - lift;
        QPainterPath shackle(QPointF(X - q, top));
        shackle.lineTo(X - q, arcY);
        addArc(shackle, QPointF(X, arcY), q, kPi, kPi, false);
        shackle.lineTo(X + q, top - lift);
        pieces << direct(shackle, 1.9 * lw);
        pieces << piece(Piece::PaperFill, circle(QPointF(X, Y + 0.16 * h), 0.07 * w));
        break;
    }
    case Sk::cross: {
        QPainterPath p(QPointF(X - R, Y - R));
        p.lineTo(X + R, Y + R);
        p.moveTo(X + R, Y - R);
        p.lineTo(X - R, Y + R);
        pieces << stroke(p);
        break;
    }
    case Sk::tick: {
        QPainterPath p(QPointF(X - R, Y + 0.1 * R));
        p.lineTo(X - 0.3 * R, Y + 0.75 * R);
        p.lineTo(X + R, Y - 0.7 * R);
        pieces << stroke(p);
        break;
    }
    case Sk::wave: {
        QPolygonF points;
        for (int k = 0; k <= 80; ++k) {
            const double phase = (k / 80.0) * op.n * 2 * kPi;
            const double shape = op.sharp ? (2 / kPi) * std::asin(std::sin(phase)) : std::sin(phase);
            points << QPointF(op.x + (op.x2 - op.x) * k / 80.0, Y + h * shape);
        }
        QPainterPath p;
        addPolyline(p, points);
        pieces << stroke(p);
        break;
    }
    case Sk::spark: {
        QPainterPath p;
        for (int k = 0; k < 8; ++k) {
            const double a = k * kPi / 4 - kPi / 2;
            const double d = k % 2 == 0 ? R : 0.28 * R;
            const QPointF v(X + d * std::cos(a), Y + d * std::sin(a));
            if (k == 0)
                p.moveTo(v);
            else
                p.lineTo(v);
        }
        p.closeSubpath();
        pieces << fill(p);
        break;
    }
    case Sk::gate: {
        QPainterPath p(QPointF(X - w / 2, Y + h / 2));
        p.lineTo(X - w / 2, Y - h / 2 + w / 2);
        addArc(p, QPointF(X, Y - h / 2 + w / 2), w / 2, kPi, kPi, false);
        p.lineTo(X + w / 2, Y + h / 2);
        pieces << stroke(p);
        if (s.m < 1) {
            const double b = (w / 2) * (1 - s.m);
            if (b > 0.2)
                for (int g : {-1, 1}) {
                    QPainterPath leaf;
                    leaf.addRect(QRectF(X + g * (w / 2 - b / 2) - b / 2, Y + w / 4 - (h - w / 2) / 2, b, h - w / 2));
                    pieces << fill(leaf, 0.5);
                }
        }
        break;
    }
    case Sk::seg: {
        const double theta = op.i * kPi / 4 + kPi + 0.05;
        const double sweep = kPi / 4 - 0.1;
        QPainterPath p;
        addArc(p, c, R, theta, sweep);
        addArc(p, c, std::max(0.0, R - w), theta + sweep, -sweep, false);
        p.closeSubpath();
        pieces << (op.fill ? fill(p) : stroke(p));
        break;
    }
    case Sk::stack:
        for (int k = 0; k < 3; ++k) {
            QPainterPath book = roundedRect(QPointF(X + (k == 1 ? 0.06 * w : 0.0), Y + (k - 1) * 1.15 * h),
                                            k == 1 ? 0.9 * w : w, h, 0.3 * h);
            pieces << (op.fill ? fill(book) : direct(book));
        }
        break;
    case Sk::cal: {
        pieces << direct(roundedRect(c, w, h, 0.1 * w));
        pieces << direct(line(QPointF(X - w / 2, Y - 0.22 * h), QPointF(X + w / 2, Y - 0.22 * h)));
        QPainterPath dots;
        for (int j = 0; j < 2; ++j)
            for (int col = 0; col < 3; ++col)
                dots.addPath(circle(QPointF(X + (col - 1) * 0.26 * w, Y + (0.02 + 0.24 * j) * h), 0.7 * lw));
        pieces << fill(dots);
        break;
    }
    case Sk::sign: {
        pieces << direct(line(QPointF(X, Y + h / 2), QPointF(X, Y - h / 2)));
        const double d = op.up ? -1 : 1;
        QPainterPath board(QPointF(X, Y - h / 2));
        board.lineTo(X + 0.78 * w * d, Y - h / 2);
        board.lineTo(X + w * d, Y - 0.32 * h);
        board.lineTo(X + 0.78 * w * d, Y - 0.14 * h);
        board.lineTo(X, Y - 0.14 * h);
        board.closeSubpath();
        pieces << (op.fill ? fill(board) : direct(board));
        break;
    }
    case Sk::scale: {
        const double theta = op.a0 + (op.a1 - op.a0) * s.m;
        QPainterPath frame = line(QPointF(X, Y + 0.5 * h), QPointF(X, Y));
        frame.addPath(line(QPointF(X - 0.16 * w, Y + 0.5 * h), QPointF(X + 0.16 * w, Y + 0.5 * h)));
        const QPointF left(X - std::cos(theta) * w / 2, Y - std::sin(theta) * w / 2);
        const QPointF right(X + std::cos(theta) * w / 2, Y + std::sin(theta) * w / 2);
        frame.addPath(line(left, right));
        QPainterPath pans;
        for (QPointF e : {left, right}) {
            frame.addPath(line(e, QPointF(e.x() - 0.14 * w, e.y() + 0.32 * h)));
            frame.addPath(line(e, QPointF(e.x() + 0.14 * w, e.y() + 0.32 * h)));
            pans.addPath(line(QPointF(e.x() - 0.17 * w, e.y() + 0.32 * h), QPointF(e.x() + 0.17 * w, e.y() + 0.32 * h)));
        }
        pieces << direct(frame) << direct(pans, 1.8 * lw);
        break;
    }
    }
    return pieces;
}

} // namespace scene
