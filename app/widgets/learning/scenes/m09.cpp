#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Four parts join into one, and the word dinakum is underlined.
SceneDef m09()
{
    return {2.4,
            [] {
                OpList ops;
                const double xs[4] = {17, 39, 61, 83};
                for (double x : xs)
                    ops << B(x, 30, 18, 26, 0.3, 0,
                             {.fill = true, .md = 0.7, .mt = 0.2, .mx = (50 - x) / 5, .my = 8, .out = 0.9, .tone = 0.25});
                ops << arch(0.4, 30, 0.15, 0.8, 10, 50, 42);
                ops << T(QStringLiteral("«دِينَكُمْ»"), 50, 36, 0.4, 8, 1.4);
                ops << L(38, 44, 62, 44, 0.4, 1.8);
                return ops;
            },
            QStringLiteral("Empat bagian menyatu dan kata dinakum digarisbawahi")};
}
} // namespace scene::library
