/*
 * Holds one process-wide reading scale and offers the clamp that readers apply to it; set() stores
 * values unclamped.
 */
#include "core/conversation_font_scale.h"

#include <algorithm>
#include <cmath>

namespace {
double g_scale = 1.0;
}

double ConversationFontScale::value() { return g_scale; }

void ConversationFontScale::set(double scale) { g_scale = scale; }

double ConversationFontScale::clamp(double scale)
{
    // std::clamp would hand NaN back, as its comparisons are all false; 5.0 gives 1.6.
    if (std::isnan(scale))
        return 1.0;
    return std::clamp(scale, kMin, kMax);
}
