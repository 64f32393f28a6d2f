#pragma once

#include <dlfcn.h>

// Whether Qt WebEngine's library is loaded in this process, without loading it.
inline bool webEngineInProcess()
{
    void *core = dlopen("libQt6WebEngineCore.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (core)
        dlclose(core);
    return core != nullptr;
}
