#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// The time of the Hour locked away; its signs shown as signposts.
SceneDef m14()
{
    return {3.0,
            [] {
                OpList ops;
                ops << L(50, 6, 50, 50, 0.5, 0.1, {.dash = true, .tone = 0.35});
                Op calendar = O(Sk::cal, 25, 16, 0.4, 0.1);
                calendar.w = 18;
                calendar.h = 16;
                ops << calendar;
                ops << X(25, 16, 6.5, 0.6);
                Op lock = O(Sk::lock, 25, 37, 0.3, 0.9);
                lock.w = 13;
                lock.h = 18;
                ops << lock;
                ops << T(tr3("Waktu: rahasia Allah", "The time: Allah’s secret", "الوقت: سرّ الله"), 25, 51, 0.4, 3.0, 1.3);
                for (int k = 0; k < 3; ++k) {
                    Op sign = O(Sk::sign, 62 + 12 * k, 25, 0.35, 1.4 + 0.35 * k);
                    sign.w = 8;
                    sign.h = 15;
                    sign.fill = true;
                    ops << sign;
                }
                ops << W(2, 58, 92, 40, 3.2, 0.8, 1.5, {.tone = 0.5});
                ops << T(tr3("Tanda: diajarkan Nabi", "The signs: taught by the Prophet", "العلامات: علّمها النبي"), 75, 51,
                         0.4, 3.0, 2.2);
                return ops;
            },
            QStringLiteral("Waktu kiamat dikunci; tanda-tandanya ditunjukkan sebagai rambu")};
}
} // namespace scene::library
