#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// A padlock locks the time of the Hour.
SceneDef m07()
{
    return {1.8,
            [] {
                OpList ops = petak4(3, 0.04, {.d = 0.2, .h = 22, .y = 34});
                Op lock = O(Sk::lock, 83, 14, 0.3, 0.5);
                lock.w = 12;
                lock.h = 18;
                lock.up = true;
                lock.mt = 0.9;
                lock.md = 0.25;
                ops << lock;
                ops << T(tr3("Waktu Kiamat", "The Hour", "وقت الساعة"), 83, 50, 0.4, 3.4, 1.2);
                return ops;
            },
            QStringLiteral("Gembok mengunci waktu Kiamat")};
}
} // namespace scene::library
