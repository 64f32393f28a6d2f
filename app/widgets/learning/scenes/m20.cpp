#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Three marks: the arch of religion, the compass of stance, the crossed-out
// calendar of prediction.
SceneDef m20()
{
    return {3.2,
            [] {
                OpList ops;
                ops << G(17, 30, 14, 0.5, 0.3, {.tone = 0.7});
                ops << arch(0.3, 12, 0.08, 0.1, 4.5, 17, 34);
                ops << Ck(17, 44, 2.4, 0.7);
                ops << T(tr3("Bagian dari agama", "Part of religion", "من الدين"), 17, 51, 0.4, 3, 0.7);
                ops << compass(26, 11, 0.12, 1.1);
                ops << Ck(50, 44, 2.4, 1.8);
                ops << T(tr3("Panduan sikap", "A guide to stance", "دليل الموقف"), 50, 51, 0.4, 3, 1.8);
                Op calendar = O(Sk::cal, 83, 24, 0.4, 2.1);
                calendar.w = 16;
                calendar.h = 14;
                ops << calendar;
                ops << X(83, 24, 6, 2.5);
                ops << Ck(83, 44, 2.4, 2.7);
                ops << T(tr3("Bebas ramalan", "Free of prediction", "خالٍ من التنبؤ"), 83, 51, 0.4, 3, 2.7);
                return ops;
            },
            QStringLiteral("Tiga ciri: lengkung agama, kompas sikap, dan kalender ramalan yang dicoret")};
}
} // namespace scene::library
