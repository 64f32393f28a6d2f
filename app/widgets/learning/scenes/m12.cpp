#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// Four proofs light four numbered segments.
SceneDef m12()
{
    return {3.2,
            [] {
                OpList ops = arch(0, 26, 0, 0, 9, 50, 34, {.fill = false, .tone = 0.35});
                const QString captions[4] = {tr3("Dinamai Nabi", "Named by him ﷺ", "سمّاه النبي"),
                                             tr3("Dijawab rinci", "Answered fully", "أُجيب تفصيلًا"),
                                             tr3("Jibril bertanya", "Asked by Jibril", "سأل جبريل"),
                                             tr3("Sepakat ulama", "Scholars agree", "اتفق العلماء")};
                for (int k = 0; k < 4; ++k) {
                    const double at = 0.4 + 0.6 * k;
                    Op segment = O(Sk::seg, 50, 34, 0.4, at);
                    segment.r = 26;
                    segment.w = 9;
                    segment.i = k;
                    segment.fill = true;
                    ops << segment;
                    ops << Ck(14 + 24 * k, 45, 2.4, at + 0.4);
                    ops << T(captions[k], 14 + 24 * k, 51, 0.4, 2.8, at + 0.4);
                }
                return ops;
            },
            QStringLiteral("Empat bukti menyalakan empat segmen bernomor")};
}
} // namespace scene::library
