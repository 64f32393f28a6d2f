#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

// Arc-length measure of a path's first contour, on its flattened polygon, so
// pieces can be cut by length (a path drawn from its start, a travelling light).
class PathMeasure {
public:
    explicit PathMeasure(const QPainterPath &path);

    double length() const { return m_length; }
    // The point at distance d from the start (clamped to the contour).
    QPointF pointAt(double d) const;
    // The piece from distance a to distance b (both clamped); empty when b <= a.
    QPainterPath segment(double a, double b) const;

private:
    int indexAt(double d) const;

    QPolygonF m_points;
    std::vector<double> m_cumulative; // distance from the start to each point
    double m_length = 0;
};
