/*
 * Hands out the registered preferences store, awaiting its load first when it is not loaded yet.
 */
#include "core/preferences.h"

#include "platform/native_services.h"
#include "platform/preferences_store.h"

QCoro::Task<PreferencesStore *> Preferences::obtain()
{
    // This shared pointer keeps the store alive across the await; the raw pointer returned at the
    // end does not.
    std::shared_ptr<PreferencesStore> store = NativeServices::instance().preferences;
    if (!store)
        co_return nullptr;
    if (!store->isLoaded() && !co_await store->load())
        co_return nullptr;
    co_return store.get();
}
