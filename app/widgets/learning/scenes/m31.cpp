#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Five named cards for the five assistants, resting on the source books.
SceneDef m31()
{
    return {3.0,
            [] {
                OpList ops;
                const QString names[5] = {tr3("Al-Bayan", "Al-Bayan", "البيان"), tr3("Al-Muhaqqiq", "Al-Muhaqqiq", "المحقق"),
                                          tr3("Al-Mukhtabir", "Al-Mukhtabir", "المختبر"),
                                          tr3("Al-Habib", "Al-Habib", "الحبيب"), tr3("Al-Khatib", "Al-Khatib", "الخطيب")};
                for (int k = 0; k < 5; ++k) {
                    const double x = 12 + 19 * k;
                    const double at = 0.3 * k;
                    ops << B(x, 24, 17.8, 22, 0.5, at, {.dy = 6, .r = 3});
                    ops << D(x, 19, 0.3, 1.6, at + 0.35);
                    ops << T(names[k], x, 29, 0.4, 2.5, at + 0.2, {.dy = 6});
                }
                ops << L(8, 47, 92, 47, 0.5, 1.9);
                Op books = O(Sk::stack, 50, 52.6, 0.4, 2.3);
                books.w = 16;
                books.h = 1.8;
                books.fill = true;
                ops << books;
                return ops;
            },
            QStringLiteral("Lima kartu bernama untuk lima asisten, bertumpu pada sumber kitab")};
}
} // namespace scene::library
