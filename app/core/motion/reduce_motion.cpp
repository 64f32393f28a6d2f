/*
 * Asks the display service afresh on each call and keeps no answer.
 */
#include "core/motion/reduce_motion.h"

#include "platform/display_preferences.h"
#include "platform/native_services.h"

bool platformReducesMotion()
{
    auto display = NativeServices::instance().display;
    return display && display->reduceMotion();
}
