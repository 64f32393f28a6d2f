#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Five assistants bound to the source books.
SceneDef m30()
{
    return {1.2,
            [] {
                OpList ops;
                for (int k = 0; k < 5; ++k) {
                    const double x = 12 + 19 * k;
                    ops << D(x, 10, 0.25, 1.6, 0.08 * k);
                    ops << L(x, 10, 50 + (x - 50) * 0.25, 34.2, 0.4, 0.08 * k + 0.1, {.tone = 0.6});
                }
                Op books = O(Sk::stack, 50, 42, 0.4, 0.4);
                books.w = 22;
                books.h = 4.4;
                ops << books;
                return ops;
            },
            QStringLiteral("Lima asisten terikat pada sumber kitab")};
}
} // namespace scene::library
