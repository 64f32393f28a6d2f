#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Two crossing axes make a compass: depth and the flow of change.
SceneDef m16()
{
    return {2.4,
            [] {
                OpList ops;
                ops << L(50, 4, 50, 52, 0.6, 0);
                ops << T(tr3("Fikih · kedalaman", "Fiqh · depth", "الفقه · العمق"), 74, 8, 0.4, 3.4, 0.4);
                ops << W(3, 8, 92, 28, 4, 0.7, 0.7);
                ops << T(tr3("Vavezedaze · arus perubahan", "Vavezedaze · the flow of change", "التحولات · تيار التغيّر"),
                         26, 41, 0.4, 3.0, 1.1);
                ops << G(50, 28, 12, 0.5, 1.6);
                ops << D(50, 28, 0.3, 1.8, 1.6);
                ops << R(50, 28, 7, 0.5, 1.6);
                return ops;
            },
            QStringLiteral("Dua sumbu bersilang membentuk kompas")};
}
} // namespace scene::library
