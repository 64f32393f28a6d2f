#include "widgets/learning/scenes/scene_library.h"

#include "widgets/learning/scenes/scene_list.h"

namespace scene {

const QMap<QString, SceneDef> &scenesMengenal()
{
    static const QMap<QString, SceneDef> registry = [] {
        using namespace library;
        const QList<SceneDef (*)()> scenes = {m01, m02, m03, m04, m05, m06, m07, m08, m09, m10, m11,
                                              m12, m13, m14, m15, m16, m17, m18, m19, m20, m21, m22,
                                              m23, m24, m25, m26, m27, m28, m29, m30, m31, m32};
        QMap<QString, SceneDef> map;
        for (int k = 0; k < scenes.size(); ++k)
            map.insert(QStringLiteral("m%1").arg(k + 1, 2, 10, QLatin1Char('0')), scenes[k]());
        return map;
    }();
    return registry;
}

const SceneDef *sceneFor(const QString &id)
{
    const QMap<QString, SceneDef> &registry = scenesMengenal();
    auto it = registry.constFind(id);
    return it == registry.constEnd() ? nullptr : &it.value();
}

} // namespace scene
