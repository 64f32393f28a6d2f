#include "widgets/learning/scenes/scene_list.h"

namespace scene::library {
using namespace kit;

// The arch lights up, then three steps: choose a path, ask Al-Bayan, do one step.
SceneDef m32()
{
    return {3.2,
            [] {
                OpList ops;
                ops << G(50, 28, 30, 0.6, 0, {.tone = 0.8});
                ops << arch(0.3, 22, 0.12, 0.2, 7.5, 50, 28);
                ops << L(20, 44, 80, 44, 0.6, 1.3);
                const QString captions[3] = {tr3("Pilih jalur", "Choose a path", "اختر مسارك"),
                                             tr3("Tanya Al-Bayan", "Ask Al-Bayan", "اسأل البيان"),
                                             tr3("Amalkan satu langkah", "Do one step", "اعمل بخطوة")};
                for (int k = 0; k < 3; ++k) {
                    const double x = 20 + 30 * k;
                    const double at = 1.4 + 0.5 * k;
                    ops << D(x, 44, 0.3, 1.6, at);
                    ops << T(QString::number(k + 1), x, 38, 0.3, 3.8, at + 0.1);
                    ops << T(captions[k], x, 51, 0.4, 3.2, at + 0.2);
                }
                return ops;
            },
            QStringLiteral("Lengkung menyala lalu tiga langkah: pilih jalur, tanya Al-Bayan, amalkan satu langkah")};
}
} // namespace scene::library
