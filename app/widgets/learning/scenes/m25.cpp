#include "widgets/learning/scenes/scene_list.h"

#include <cmath>

namespace scene::library {
using namespace kit;

// Five good deeds light up into a lantern that drives the dark away.
SceneDef m25()
{
    return {3.0,
            [] {
                OpList ops;
                ops << B(94, 28, 34, 56, 0.3, 0, {.fill = true, .md = 1.2, .mt = 0.1, .mx = -12, .out = 1.4, .r = 0, .tone = 0.12});
                for (int k = 0; k < 5; ++k) {
                    const double x = 8 + 3 * k;
                    const double a = 1.256 * k - 1.57;
                    ops << D(x, 28, 0.3, 1.3, 0.1 * k,
                             {.md = 0.9, .mt = 0.4 + 0.1 * k, .mx = 50 + 7 * std::cos(a) - x, .my = 7 * std::sin(a)});
                }
                ops << G(50, 28, 9, 0.5, 1.0);
                ops << G(50, 28, 18, 0.6, 1.1, {.tone = 0.6});
                ops << T(tr3("Bersegeralah beramal", "Hasten to good deeds", "بادروا بالأعمال"), 50, 49, 0.4, 3.4, 1.8);
                return ops;
            },
            QStringLiteral("Lima amal saleh menyala menjadi lentera yang mengusir gelap")};
}
} // namespace scene::library
