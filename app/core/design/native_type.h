#pragma once

#include "core/design/zq_text_style.h"

// Styles of the native-look research-notes screens; sizes snap to a fixed scale.
class NativeType {
public:
    static ZQTextStyle meta(bool isDark);
    static ZQTextStyle body(bool isDark, double size);
    static ZQTextStyle arabic(bool isDark, double size);
    static ZQTextStyle title(bool isDark, double size = 26);

    // The nearest value of 11, 12, 14, 16, 18, 20, 22, 26, 36; a tie goes to the smaller.
    static double snap(double size);
};
