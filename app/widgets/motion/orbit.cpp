/*
 * Computes the squares for one moment of the loader, each a quarter turn from the one before and
 * fainter by 0.16.
 */
#include "widgets/motion/orbit.h"

#include <algorithm>
#include <cmath>

namespace Orbit {

std::vector<Square> squares(double S, double t)
{
    const double a = 2 * M_PI * t;
    // Runs from 0 to 1 and back within a revolution, so the loop closes without a jump; halfway,
    // the squares sit farthest out, at 0.23 S.
    const double b = 0.5 - 0.5 * std::cos(a);
    const double c = (0.16 + 0.07 * b) * S;
    std::vector<Square> out;
    for (int i = 0; i < 4; ++i) {
        Square sq;
        sq.rotation = a + i * M_PI / 2;
        sq.centre = QPointF(c, -c);
        sq.width = (0.3 - 0.05 * b) * S;
        sq.height = (0.3 + 0.04 * b) * S;
        sq.cornerRadius = 0.105 * S;
        sq.opacity = std::clamp(1 - 0.16 * i, 0.2, 1.0);
        out.push_back(sq);
    }
    return out;
}

double progress(double wave, bool reduceMotion) { return reduceMotion ? 0.25 : wave; }

} // namespace Orbit
