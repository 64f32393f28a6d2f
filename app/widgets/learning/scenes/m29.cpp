#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Five assistants, five symbols.
SceneDef m29()
{
    return {2.0,
            [] {
                OpList ops;
                const QString names[5] = {QStringLiteral("البَيَانُ"), QStringLiteral("المُحَقِّقُ"),
                                          QStringLiteral("المُخْتَبِرُ"), QStringLiteral("الحَبِيبُ"),
                                          QStringLiteral("الخَطِيبُ")};
                for (int k = 0; k < 5; ++k) {
                    const double x = 12 + 19 * k;
                    const double at = 0.25 * k;
                    if (k == 0)
                        ops << R(x, 26, 7, 0.5, at);
                    else
                        ops << Pg(k + 2, x, 26, 8, 0.5, at, {.rot = k == 2 ? kPi / 4 : 0.0});
                    ops << D(x, 26, 0.3, 1.1, at + 0.2);
                    ops << T(names[k], x, 44, 0.4, 4, at + 0.3);
                }
                return ops;
            },
            QStringLiteral("Lima titik asisten dengan lima simbol berbeda")};
}
} // namespace scene::library
