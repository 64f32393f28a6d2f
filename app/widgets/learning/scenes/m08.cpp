#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// The order turned upside down, and the race to build higher.
SceneDef m08()
{
    return {3.0,
            [] {
                OpList ops;
                ops << R(22, 14, 4, 0.4, 0, {.fill = true, .md = 1, .mt = 0.1, .my = 22});
                ops << R(22, 36, 9, 0.4, 0, {.fill = true, .md = 1, .mt = 0.1, .my = -22});
                ops << T(tr3("Tatanan terbalik", "Order turned upside down", "انقلاب الموازين"), 22, 51, 0.4, 3.2, 1.2);
                ops << L(50, 6, 50, 50, 0.5, 0.1, {.dash = true, .tone = 0.35});
                const double heights[5] = {8, 15, 22, 29, 36};
                for (int k = 0; k < 5; ++k)
                    ops << B(60 + 8 * k, 44 - heights[k] / 2, 5, heights[k], 0.3, 1.2 + 0.15 * k,
                             {.fill = true, .r = 0.8, .up = true});
                ops << T(tr3("Berlomba meninggikan bangunan", "Racing to build higher", "التطاول في البنيان"), 76, 51, 0.4,
                         2.8, 2.0);
                return ops;
            },
            QStringLiteral("Tatanan terbalik dan perlombaan meninggikan bangunan")};
}
} // namespace scene::library
