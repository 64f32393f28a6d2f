/*
 * Flattens the path once, in the constructor, and stores the running length at each point.
 * pointAt() and segment() then turn distances into positions through a binary search in indexAt().
 * The points and running lengths have the same count, so one index serves both.
 */
#include "widgets/motion/path_measure.h"

#include <QLineF>
#include <algorithm>

PathMeasure::PathMeasure(const QPainterPath &path)
{
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    // An empty path keeps length 0 and no points; pointAt() then gives a null point and segment()
    // an empty path.
    if (polygons.isEmpty())
        return;
    m_points = polygons.first();
    m_cumulative.reserve(m_points.size());
    for (int i = 0; i < m_points.size(); ++i) {
        if (i > 0)
            m_length += QLineF(m_points[i - 1], m_points[i]).length();
        m_cumulative.push_back(m_length);
    }
}

int PathMeasure::indexAt(double d) const
{
    // Index of the polygon edge [i, i+1] that holds distance d.
    auto it = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), d);
    // With running lengths 0, 10, 30, a distance of 10 gives edge 1. A distance of 30 gives 2, the
    // last point, which starts no edge, so the clamp brings it back to 1.
    int i = int(it - m_cumulative.begin()) - 1;
    return std::clamp(i, 0, std::max(0, int(m_points.size()) - 2));
}

QPointF PathMeasure::pointAt(double d) const
{
    if (m_points.isEmpty())
        return {};
    if (m_points.size() == 1)
        return m_points.first();
    d = std::clamp(d, 0.0, m_length);
    const int i = indexAt(d);
    const double edge = m_cumulative[i + 1] - m_cumulative[i];
    // Repeated points make an edge of length zero, which must not become the divisor.
    const double f = edge > 0 ? (d - m_cumulative[i]) / edge : 0.0;
    return m_points[i] + (m_points[i + 1] - m_points[i]) * f;
}

QPainterPath PathMeasure::segment(double a, double b) const
{
    QPainterPath piece;
    a = std::clamp(a, 0.0, m_length);
    b = std::clamp(b, 0.0, m_length);
    if (b <= a || m_points.size() < 2)
        return piece;
    piece.moveTo(pointAt(a));
    const int first = indexAt(a) + 1;
    for (int i = first; i < m_points.size() && m_cumulative[i] < b; ++i)
        piece.lineTo(m_points[i]);
    piece.lineTo(pointAt(b));
    return piece;
}
