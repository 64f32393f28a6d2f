#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// A zoom on the major signs, then back out to the five nodes. The caption
// stands beside the zoomed vertex, inside the scene space (below it would
// lie outside), and the zoom ring grows to 9.6 rather than 12 so that it
// stays inside the space too (vertex 3 is 9.82 above the bottom edge).
SceneDef m22()
{
    return {2.3,
            [] {
                OpList ops;
                ops << Pg(5, 50, 30, 20, 0.5, 0, {.tone = 0.35});
                for (int k = 0; k < 5; ++k) {
                    const QPointF p = pentaPt(k, 20);
                    ops << D(p.x(), p.y(), 0.3, 1.2, 0, {.tone = 0.35});
                }
                const QPointF v = pentaPt(3, 20);
                ops << R(v.x(), v.y(), 2, 0.3, 0.2, {.draw = false, .md = 0.8, .mt = 0.2, .out = 1.4, .r2 = 9.6});
                ops << D(v.x(), v.y(), 0.3, 1.8, 0.8, {.out = 1.4});
                ops << T(tr3("Tanda Besar", "Major signs", "العلامات الكبرى"), 14, v.y(), 0.3, 3.4, 0.8, {.out = 1.4});
                ops << Pg(5, 50, 30, 20, 0.6, 1.4);
                for (int k = 0; k < 5; ++k) {
                    const QPointF p = pentaPt(k, 20);
                    ops << D(p.x(), p.y(), 0.25, 1.5, 1.5 + 0.08 * k);
                }
                ops << G(50, 30, 28, 0.6, 1.6, {.tone = 0.5});
                return ops;
            },
            QStringLiteral("Zoom ke tanda besar lalu mundur melihat kelima simpul")};
}
} // namespace scene::library
