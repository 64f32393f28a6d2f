#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Five points make the pentagon map.
SceneDef m21()
{
    return {2.2,
            [] {
                OpList ops;
                for (int k = 0; k < 5; ++k) {
                    const QPointF p = pentaPt(k, 20);
                    ops << G(p.x(), p.y(), 6, 0.4, 0.25 * k);
                    ops << D(p.x(), p.y(), 0.3, 1.8, 0.25 * k);
                }
                ops << Pg(5, 50, 30, 20, 0.8, 1.2);
                return ops;
            },
            QStringLiteral("Lima titik membentuk Peta Segi Lima")};
}
} // namespace scene::library
