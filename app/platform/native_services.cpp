/*
 * Keeps one process-wide registry, which reset empties in place.
 */
#include "platform/native_services.h"

NativeServices &NativeServices::instance()
{
    static NativeServices services;
    return services;
}

void NativeServices::reset()
{
    instance() = NativeServices{};
}
