#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Five named nodes make the map of five branches of knowledge.
SceneDef m23()
{
    return {2.8,
            [] {
                OpList ops;
                ops << Pg(5, 50, 30, 17, 0.7, 0, {.tone = 0.6});
                const QString names[5] = {
                    tr3("An-Nawaqid wan-Naqaid", "An-Nawaqid wan-Naqaid", "النواقض والنقائض"),
                    tr3("Al-Isyarat", "Al-Isyarat", "الإشارات"),
                    tr3("Al-Mustajaddat", "Al-Mustajaddat", "المستجدات"),
                    tr3("Al-Asyrath", "Al-Asyrath", "الأشراط"),
                    tr3("Ar-Rabth", "Ar-Rabth", "الربط"),
                };
                const double offsets[5][2] = {{0, -8}, {15, 0}, {11, 8}, {-11, 8}, {-15, 0}};
                for (int k = 0; k < 5; ++k) {
                    const QPointF p = pentaPt(k, 17);
                    ops << G(p.x(), p.y(), 4.5, 0.4, 0.5 + 0.25 * k);
                    ops << D(p.x(), p.y(), 0.3, 1.6, 0.5 + 0.25 * k);
                    ops << T(names[k], p.x() + offsets[k][0], p.y() + offsets[k][1], 0.4, 3.3, 0.7 + 0.25 * k);
                }
                return ops;
            },
            QStringLiteral("Lima simpul bernama membentuk peta lima cabang ilmu")};
}
} // namespace scene::library
