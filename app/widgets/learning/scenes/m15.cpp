#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// A wave meets the four-part arch.
SceneDef m15()
{
    return {1.2,
            [] {
                OpList ops;
                ops << W(3, 12, 88, 16, 3, 0.6, 0);
                ops << arch(0.3, 28, 0.08, 0.3, 9, 50, 46);
                return ops;
            },
            QStringLiteral("Gelombang menyatu dengan Lengkung Empat Bagian")};
}
} // namespace scene::library
