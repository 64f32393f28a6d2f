#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// A line becomes a wave, then stairs, then the four-part arch.
SceneDef m01()
{
    return {2.2,
            [] {
                OpList ops;
                ops << L(20, 28, 80, 28, 0.5, 0, {.out = 0.5});
                ops << W(3, 20, 80, 28, 5, 0.6, 0.5, {.out = 1.2});
                const double heights[4] = {8, 14, 20, 26};
                for (int k = 0; k < 4; ++k)
                    ops << B(32 + 12 * k, 50 - heights[k] / 2, 9, heights[k], 0.35, 1.2 + 0.08 * k,
                             {.fill = true, .out = 1.75, .tone = 0.8, .up = true});
                ops << arch(0.2, 28, 0.1, 1.7, 9, 50, 46);
                return ops;
            },
            QStringLiteral("Satu garis menjadi gelombang, tangga, lalu Lengkung Empat Bagian")};
}
} // namespace scene::library
