#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// A stranger enters the study circle and sits before the Prophet.
SceneDef m05()
{
    return {3.0,
            [] {
                OpList ops = majlis();
                const double y = 34.4;
                ops << D(100, y, 0.3, 1.8, 0.5, {.md = 1.5, .mt = 0.5, .mx = -40.2});
                Op cap = O(Sk::arc, 100, y, 0.3, 0.5);
                cap.r = 2.8;
                cap.a0 = 1.1 * kPi;
                cap.a1 = 1.9 * kPi;
                cap.mx = -40.2;
                cap.mt = 0.5;
                cap.md = 1.5;
                ops << cap;
                ops << L(59, 36.8, 59, 39.6, 0.25, 2.2);
                ops << L(60.6, 36.8, 60.6, 39.6, 0.25, 2.35);
                return ops;
            },
            QStringLiteral("Seorang tamu asing masuk ke majelis dan duduk di hadapan Nabi")};
}
} // namespace scene::library
