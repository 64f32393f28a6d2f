/*
 * Asks the display service afresh on every call; nothing is cached here.
 */
#include "core/text_scale.h"

#include "platform/display_preferences.h"
#include "platform/native_services.h"

double zq::textScale()
{
    const auto &display = NativeServices::instance().display;
    return display ? display->textScale() : 1.0;
}
