#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// A warm dome shelters a family from the wind outside.
SceneDef m27()
{
    return {2.2,
            [] {
                OpList ops;
                Op dome = O(Sk::arc, 50, 42, 0.7, 0);
                dome.r = 20;
                dome.a0 = kPi;
                dome.a1 = 2 * kPi;
                dome.draw = true;
                ops << dome;
                ops << L(26, 42, 74, 42, 0.4, 0.5);
                const double family[4][2] = {{42, 1.5}, {47.5, 1.5}, {52.5, 1.1}, {57, 1.1}};
                for (int k = 0; k < 4; ++k)
                    ops << D(family[k][0], 42 - family[k][1] - 0.9, 0.3, family[k][1], 0.9 + 0.08 * k);
                ops << G(50, 36, 14, 0.6, 1.0);
                for (int k = 0; k < 3; ++k)
                    ops << W(5, -10, 110, 8 + 6 * k, 1.4, 1.0, 1.0 + 0.15 * k, {.tone = 0.45});
                return ops;
            },
            QStringLiteral("Kubah hangat menaungi keluarga dari angin di luar")};
}
} // namespace scene::library
