#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

// The branded loader's field of faint dots in concentric rings: a ripple runs
// outward, dots near the pointer grow and brighten, the field drifts against
// the pointer.
namespace DotField {

struct Input {
    QSizeF size;
    bool hasText = false;
    bool reduceMotion = false;
    bool dark = false;
    double wave = 0;     // wave clock value, 0..1
    double entrance = 1; // entrance clock value, 0..1
    std::optional<QPointF> pointer;
};

struct Layout {
    bool narrow = false;
    double spacing = 32;
    QPointF centre;
    double fullRadius = 0;
    double phase = 0;
    double reach = 0;
    double kx = 0, ky = 0;
    double glowRadius = 0;
    std::optional<QRectF> textArea;
    double sizeFactor = 1; // 0.85 when narrow
};

struct Ring {
    int n = 0;
    double radius = 0;    // r
    double displaced = 0; // R
    int count = 0;
    double turn = 0;
    double wave = 0;
    double baseDot = 0; // rho
    double innerFade = 0, edgeFade = 0, depth = 0;
};

struct Dot {
    QPointF centre;
    double radius = 0;
    double opacity = 0;
};

Layout layout(const Input &in);
std::vector<Ring> rings(const Input &in, const Layout &l);
// Every dot that is drawn; empty for an area without width or height.
std::vector<Dot> dots(const Input &in);

} // namespace DotField
