#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// The four segments light up in turn.
SceneDef m10()
{
    return {2.2,
            [] {
                OpList ops = arch(0.4, 30, 0.4, 0, 10, 50, 42);
                const QString captions[4] = {tr3("Islam", "Islam", "الإسلام"), tr3("Iman", "Iman", "الإيمان"),
                                             tr3("Ihsan", "Ihsan", "الإحسان"),
                                             tr3("Tanda Zaman", "Signs of the Hour", "أمارات الساعة")};
                for (int k = 0; k < 4; ++k)
                    ops << T(captions[k], 14 + 24 * k, 53, 0.4, 3.3, 0.2 + 0.4 * k);
                ops << G(50, 42, 34, 0.6, 1.6, {.tone = 0.6});
                return ops;
            },
            QStringLiteral("Keempat segmen menyala berurutan")};
}
} // namespace scene::library
