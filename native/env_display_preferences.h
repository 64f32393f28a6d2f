#pragma once

#include "platform/display_preferences.h"

// Motion and display settings of a Linux desktop: the environment variables
// ZQ_REDUCE_MOTION=1, ZQ_DARK_MODE=1 and ZQ_TEXT_SCALE=<factor>.
class EnvDisplayPreferences : public DisplayPreferences {
    Q_OBJECT
public:
    using DisplayPreferences::DisplayPreferences;
    bool reduceMotion() const override;
    bool darkMode() const override;
    double textScale() const override;
};
