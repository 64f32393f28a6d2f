#pragma once

#include "widgets/learning/scene_def.h"

#include <QMap>
#include <QString>

// The 32 scenes of the learning module's introduction deck,
// "m01" to "m32".
namespace scene {

// The scene of an id, compared exactly; none for an id the library lacks.
const SceneDef *sceneFor(const QString &id);
// Every scene by id, in order m01..m32; built on first use and kept.
const QMap<QString, SceneDef> &scenesMengenal();

} // namespace scene
