#pragma once

#include "platform/display_preferences.h"

// Motion and display settings of a Linux desktop: the environment variables
// ZQ_REDUCE_MOTION=1, ZQ_DARK_MODE=1 and ZQ_TEXT_SCALE=<factor>; on X11,
// whether a compositing manager runs.
class EnvDisplayPreferences : public DisplayPreferences {
    Q_OBJECT
public:
    using DisplayPreferences::DisplayPreferences;
    bool reduceMotion() const override;
    bool darkMode() const override;
    double textScale() const override;
    bool blendsTranslucentWindows() const override;
};
