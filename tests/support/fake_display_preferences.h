#pragma once

#include "platform/display_preferences.h"

class FakeDisplayPreferences : public DisplayPreferences {
    Q_OBJECT
public:
    bool reduce = false;
    bool dark = false;
    double scale = 1.0;
    bool blends = true;

    bool reduceMotion() const override { return reduce; }
    bool darkMode() const override { return dark; }
    double textScale() const override { return scale; }
    bool blendsTranslucentWindows() const override { return blends; }
    void setDark(bool value)
    {
        dark = value;
        emit changed();
    }
};
