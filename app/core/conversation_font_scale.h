#pragma once

// The reading font scale of the notebook pages, process-wide. Start-up sets it
// from "velmora_font_zoom_level"; readers clamp it.
namespace ConversationFontScale {
constexpr double kMin = 0.85;
constexpr double kMax = 1.6;
constexpr const char *kPreferenceKey = "velmora_font_zoom_level";

double value();
void set(double scale);
double clamp(double scale);
} // namespace ConversationFontScale
