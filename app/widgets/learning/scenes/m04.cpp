#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Four empty plots waiting to be filled.
SceneDef m04()
{
    return {1.2, [] { return petak4(0, 0.15); }, QStringLiteral("Empat petak kosong menunggu diisi")};
}
} // namespace scene::library
