#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Islam, Iman and Ihsan with their counterparts.
SceneDef m06()
{
    return {2.6,
            [] {
                OpList ops;
                for (int k = 0; k < 5; ++k)
                    ops << B(12 + 4 * k, 20, 1.8, 16, 0.35, 0.08 * k, {.fill = true, .r = 0.6, .up = true});
                ops << Pg(6, 50, 20, 9, 0.6, 0.3);
                ops << D(80, 20, 0.3, 2.2, 0.5);
                ops << R(80, 20, 6, 0.5, 0.55);
                ops << R(80, 20, 10, 0.5, 0.7, {.tone = 0.7});
                const QString names[3] = {tr3("Islam", "Islam", "الإسلام"), tr3("Iman", "Iman", "الإيمان"),
                                          tr3("Ihsan", "Ihsan", "الإحسان")};
                const QString pairs[3] = {tr3("Syariah", "Shari‘ah", "الشريعة"), tr3("Akidah", "Creed", "العقيدة"),
                                          tr3("Tazkiyah", "Purification", "التزكية")};
                for (int k = 0; k < 3; ++k)
                    ops << T(names[k], 20 + 30 * k, 36, 0.4, 4.2, 1.0 + 0.2 * k);
                for (int k = 0; k < 3; ++k) {
                    ops << B(20 + 30 * k, 46, 24, 7, 0.4, 1.6 + 0.25 * k, {.dy = 4, .r = 2});
                    ops << T(pairs[k], 20 + 30 * k, 46, 0.4, 3.4, 1.6 + 0.25 * k, {.dy = 4});
                }
                return ops;
            },
            QStringLiteral("Islam, Iman, Ihsan dan padanannya Syariah, Akidah, Tazkiyah")};
}
} // namespace scene::library
