#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// An arched gate opens before a glow.
SceneDef m03()
{
    return {2.0,
            [] {
                OpList ops;
                ops << G(50, 30, 20, 0.8, 0.2);
                Op gate = O(Sk::gate, 50, 30, 0.4, 0);
                gate.w = 28;
                gate.h = 40;
                gate.draw = true;
                gate.mt = 0.3;
                gate.md = 1.4;
                ops << gate;
                return ops;
            },
            QStringLiteral("Gerbang lengkung terbuka")};
}
} // namespace scene::library
