#pragma once

namespace zq {
// The platform's text scale (1.0 when no display preferences are registered).
double textScale();
} // namespace zq
