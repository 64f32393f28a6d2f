#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Two points come back to the middle and meet on the middle way.
SceneDef m28()
{
    return {2.2,
            [] {
                OpList ops;
                ops << L(10, 28, 90, 28, 0.6, 0, {.dash = true, .tone = 0.35});
                ops << L(10, 28, 4, 28, 0.3, 0, {.tone = 0.1});
                ops << D(8, 28, 0.3, 1.8, 0.1, {.md = 1, .mt = 0.6, .mx = 40});
                ops << D(92, 28, 0.3, 1.8, 0.1, {.md = 1, .mt = 0.6, .mx = -40});
                ops << T(tr3("ekstrem kanan", "right extreme", "غلو"), 14, 18, 0.4, 3.4, 0.2, {.tone = 0.7});
                ops << T(tr3("ekstrem kiri", "left extreme", "تفريط"), 86, 18, 0.4, 3.4, 0.2, {.tone = 0.7});
                ops << T(tr3("Jalan tengah", "The middle way", "النمط الأوسط"), 50, 42, 0.4, 4.2, 1.4);
                ops << G(50, 28, 10, 0.5, 1.5);
                return ops;
            },
            QStringLiteral("Dua titik kembali ke tengah menyatu di jalan tengah")};
}
} // namespace scene::library
