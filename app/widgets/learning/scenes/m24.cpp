#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// The compass inside a protecting circle.
SceneDef m24()
{
    return {1.2,
            [] {
                OpList ops;
                ops << R(50, 28, 22, 0.8, 0, {.dash = true, .tone = 0.6});
                ops << compass(28, 13, 0.08, 0.2);
                return ops;
            },
            QStringLiteral("Kompas Lingkar Pelindung")};
}
} // namespace scene::library
