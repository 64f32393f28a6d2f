#include "widgets/learning/scenes/scene_list.h"

#include <cmath>

namespace scene::library {
using namespace kit;

// The four parts give rise to four branches of knowledge.
SceneDef m13()
{
    return {2.4,
            [] {
                OpList ops = arch(0.35, 24, 0.1, 0, 8, 50, 30);
                const QString captions[4] = {tr3("Fikih", "Fiqh", "الفقه"), tr3("Akidah", "Creed", "العقيدة"),
                                             tr3("Tasawuf", "Tasawwuf", "التزكية"),
                                             tr3("Vavezedaze", "Vavezedaze", "التحولات")};
                for (int k = 0; k < 4; ++k) {
                    const double a = k * kPi / 4 + kPi + kPi / 8;
                    const double x = 14 + 24 * k;
                    const double at = 0.7 + 0.35 * k;
                    ops << L(50 + 20 * std::cos(a), 30 + 20 * std::sin(a), x, 43.5, 0.3, at, {.tone = 0.7});
                    ops << B(x, 48, 22, 9, 0.3, at + 0.2, {.r = 2});
                    ops << T(captions[k], x, 48, 0.3, 3.3, at + 0.3);
                }
                ops << B(86, 48, 22, 9, 0.3, 2.05, {.fill = true, .r = 2, .tone = 0.18});
                return ops;
            },
            QStringLiteral("Empat bagian melahirkan empat cabang ilmu")};
}
} // namespace scene::library
