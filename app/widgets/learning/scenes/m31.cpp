#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Five named cards for the five assistants, resting on the source books.
SceneDef m31()
{
    return {3.0,
            [] {
                OpList ops;
                // The Latin names break after the article: on one line the
                // longest run over a card at the smallest text size the
                // scene allows (11 px on a narrow slide).
                const QString names[5] = {tr3("Al-\nBayan", "Al-\nBayan", "البيان"),
                                          tr3("Al-\nMuhaqqiq", "Al-\nMuhaqqiq", "المحقق"),
                                          tr3("Al-\nMukhtabir", "Al-\nMukhtabir", "المختبر"),
                                          tr3("Al-\nHabib", "Al-\nHabib", "الحبيب"),
                                          tr3("Al-\nKhatib", "Al-\nKhatib", "الخطيب")};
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
