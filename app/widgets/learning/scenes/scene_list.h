#pragma once

// The scenes' own definitions, one file each; the registry gathers them.
#include "widgets/learning/scene_def.h"
#include "widgets/learning/scene_kit.h"

#include <numbers>

namespace scene::library {
inline constexpr double kPi = std::numbers::pi;

SceneDef m01();
SceneDef m02();
SceneDef m03();
SceneDef m04();
SceneDef m05();
SceneDef m06();
SceneDef m07();
SceneDef m08();
SceneDef m09();
SceneDef m10();
SceneDef m11();
SceneDef m12();
SceneDef m13();
SceneDef m14();
SceneDef m15();
SceneDef m16();
SceneDef m17();
SceneDef m18();
SceneDef m19();
SceneDef m20();
SceneDef m21();
SceneDef m22();
SceneDef m23();
SceneDef m24();
SceneDef m25();
SceneDef m26();
SceneDef m27();
SceneDef m28();
SceneDef m29();
SceneDef m30();
SceneDef m31();
SceneDef m32();
} // namespace scene::library
