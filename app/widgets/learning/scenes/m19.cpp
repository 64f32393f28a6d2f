#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Sensational talk trembles sharply; the fiqh of change stays calm.
SceneDef m19()
{
    return {3.0,
            [] {
                OpList ops;
                ops << L(50, 6, 50, 50, 0.5, 0.1, {.dash = true, .tone = 0.35});
                for (int k = 0; k < 3; ++k)
                    ops << W(4 + k, 8, 44, 14 + 9 * k, 3.6, 0.6, 0.2 + 0.2 * k, {.sharp = true, .tone = 0.7});
                for (int k = 0; k < 7; ++k)
                    ops << D(14 + 4.6 * k, 42 + (scatter(k, 234.699) - 0.5) * 6, 0.3, 1.0, 0.6 + 0.05 * k,
                             {.i = k, .sd = 1.5, .sh = 1.2, .st = 1.0});
                ops << T(tr3("Sensasional", "Sensational", "مثيرٌ للفزع"), 26, 51, 0.4, 3.4, 1.3, {.tone = 0.7});
                for (int k = 0; k < 3; ++k)
                    ops << W(2, 56, 92, 14 + 9 * k, 2.4, 0.7, 0.2 + 0.2 * k, {.tone = 0.9});
                ops << arch(0.3, 11, 0.1, 1.0, 4, 74, 46);
                ops << T(tr3("Fikih Vavezedaze", "Zore ze-Rezedazoro", "فقه التحولات"), 74, 51, 0.4, 3.4, 1.6);
                return ops;
            },
            QStringLiteral("Wacana sensasional bergetar tajam, Fikih Vavezedaze tenang")};
}
} // namespace scene::library
