#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Provocation stops before the shield and becomes a calm line.
SceneDef m26()
{
    return {2.2,
            [] {
                OpList ops;
                ops << W(4, 4, 34, 28, 6, 0.5, 0, {.out = 1.2, .sharp = true});
                ops << L(4, 28, 34, 28, 0.4, 1.3);
                ops << D(50, 28, 0.3, 2.2, 0.2);
                const double radii[2] = {8, 12};
                for (int k = 0; k < 2; ++k) {
                    Op shield = O(Sk::arc, 50, 28, 0.4, 0.5 + 0.2 * k);
                    shield.r = radii[k];
                    shield.a0 = 0.62 * kPi;
                    shield.a1 = 1.38 * kPi;
                    shield.draw = true;
                    ops << shield;
                }
                ops << T(tr3("Jaga lisan", "Guard the tongue", "احفظ لسانك"), 70, 12, 0.4, 3.4, 0.9);
                ops << T(tr3("Jaga tangan", "Guard the hand", "احفظ يدك"), 70, 46, 0.4, 3.4, 1.0);
                return ops;
            },
            QStringLiteral("Provokasi berhenti di depan perisai dan menjadi garis tenang")};
}
} // namespace scene::library
