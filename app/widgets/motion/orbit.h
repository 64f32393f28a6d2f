#pragma once

#include <QPointF>
#include <vector>

// The compact loader's four rounded squares that orbit and breathe.
namespace Orbit {

struct Square {
    double rotation = 0; // radians about the centre of the area
    QPointF centre;      // in the rotated frame, relative to the area's centre
    double width = 0, height = 0, cornerRadius = 0;
    double opacity = 1;
};

// Progress t (0..1 per revolution) in an area whose shortest side is S.
std::vector<Square> squares(double S, double t);
// t for a wave value; a quarter turn, still, with reduce motion.
double progress(double wave, bool reduceMotion);

} // namespace Orbit
