#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Revelation weighs the events of the age and sorts the safe from the dangerous.
SceneDef m18()
{
    return {3.0,
            [] {
                OpList ops;
                ops << W(2, 4, 44, 28, 5, 0.7, 0.1);
                ops << T(tr3("Peristiwa zaman", "The events of the age", "أحداث الزمان"), 24, 40, 0.4, 3.4, 0.5);
                Op balance = O(Sk::scale, 50, 20, 0.4, 0.2);
                balance.w = 14;
                balance.h = 24;
                balance.a0 = 0.3;
                balance.a1 = 0;
                balance.mt = 0.8;
                balance.md = 0.6;
                ops << balance;
                ops << T(tr3("Wahyu", "Revelation", "الوحي"), 50, 51, 0.4, 3.4, 0.8);
                ops << L(58, 28, 94, 14, 0.5, 1.2);
                ops << W(3, 58, 94, 42, 3, 0.6, 1.2, {.sharp = true, .tone = 0.35});
                ops << T(tr3("Selamat", "Safe", "السلامة"), 82, 9, 0.4, 3.4, 1.6);
                ops << T(tr3("Bahaya", "Danger", "الخطر"), 82, 51, 0.4, 3.4, 1.6, {.tone = 0.5});
                return ops;
            },
            QStringLiteral("Wahyu menimbang peristiwa zaman lalu memilah yang selamat dan yang berbahaya")};
}
} // namespace scene::library
