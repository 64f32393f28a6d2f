#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// An open door lights the words fid-din.
SceneDef m17()
{
    return {2.0,
            [] {
                OpList ops;
                ops << G(50, 24, 22, 0.6, 0.5);
                Op gate = O(Sk::gate, 50, 24, 0.4, 0);
                gate.w = 24;
                gate.h = 36;
                gate.draw = true;
                gate.mt = 0.3;
                gate.md = 1.2;
                ops << gate;
                ops << T(QStringLiteral("«فِي الدِّينِ»"), 50, 49, 0.4, 7, 1.0);
                return ops;
            },
            QStringLiteral("Pintu terbuka menyinari kata fid-din")};
}
} // namespace scene::library
