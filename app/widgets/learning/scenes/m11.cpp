#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Four voussoirs fly in and lock together.
SceneDef m11()
{
    return {2.0,
            [] {
                OpList ops;
                ops << G(50, 44, 30, 0.6, 1.4, {.tone = 0.5});
                OpList segments = arch(0.9, 30, 0.15, 0, 10, 50, 44);
                const double from[4][2] = {{-40, -14}, {-14, -30}, {14, -30}, {40, -14}};
                for (int k = 0; k < 4; ++k) {
                    segments[k].fromDx = from[k][0];
                    segments[k].fromDy = from[k][1];
                }
                ops << segments;
                return ops;
            },
            QStringLiteral("Empat kepingan busur saling mengunci")};
}
} // namespace scene::library
