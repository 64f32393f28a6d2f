#include "widgets/learning/scenes/scene_list.h"

#include <cmath>

namespace scene::library {
using namespace kit;

// The telling member: a grid of dots in disorder, calmed by the news of
// revelation.
SceneDef m02()
{
    return {3.6,
            [] {
                OpList ops;
                for (int a = 0; a < 4; ++a)
                    for (int b = 0; b < 4; ++b) {
                        const int k = 4 * a + b;
                        ops << D(38 + 8 * b, 16 + 8 * a, 0.3, 1, 0.025 * k,
                                 {.i = k, .md = 0.7, .mt = 0.5, .mx = (scatter(k, 78.233) - 0.5) * 28,
                                  .my = (scatter(k, 156.466) - 0.5) * 20, .out = 1.9, .sd = 0.7, .sh = 1.3, .st = 0.5});
                    }
                ops << L(0, 28, 44, 28, 0.6, 1.2, {.tone = 0.7});
                ops << D(2, 28, 0.2, 1.6, 1.2, {.md = 0.7, .mt = 1.2, .mx = 42});
                ops << G(46, 28, 8, 0.4, 1.5, {.tone = 0.9});
                ops << D(50, 28, 0.3, 1.8, 1.9);
                ops << R(50, 28, 9, 0.5, 2.0, {.tone = 0.7});
                for (int k = 0; k < 4; ++k) {
                    const double a = k * kPi / 2;
                    ops << L(50 + 9 * std::cos(a), 28 + 9 * std::sin(a), 50 + 12 * std::cos(a), 28 + 12 * std::sin(a),
                             0.2, 2.3);
                }
                const double ends[3] = {28, 50, 72};
                for (int c = 0; c < 3; ++c) {
                    ops << L(50, 28, ends[c], 8, 0.35, 2.6 + 0.1 * c, {.out = 3.1, .tone = 0.6});
                    ops << D(ends[c], 8, 0.2, 1.2, 2.9 + 0.1 * c, {.out = 3.1});
                }
                ops << L(50, 40, 50, 52, 0.3, 3.1);
                ops << D(50, 52, 0.2, 1.4, 3.3);
                Op spark = O(Sk::spark, 50, 28, 0.3, 3.3);
                spark.r = 5;
                ops << spark;
                return ops;
            },
            QStringLiteral("Kisi titik yang kacau lalu ditenangkan oleh kabar wahyu")};
}
} // namespace scene::library
