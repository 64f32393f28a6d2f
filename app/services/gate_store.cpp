/*
 * Opens the preferences and writes a single true value, each step under a time limit. Timeouts and
 * standard exceptions end as null or false with no exception passed on, so a gate can simply carry
 * on.
 */
#include "services/gate_store.h"

#include "base/async.h"
#include "core/preferences.h"
#include "platform/preferences_store.h"

#include <QDebug>

QCoro::Task<PreferencesStore *> GateStore::open(int limitMs)
{
    try {
        const std::optional<PreferencesStore *> store = co_await zq::withTimeout(Preferences::obtain(), limitMs);
        co_return store ? *store : nullptr;
    } catch (const std::exception &e) {
        qWarning().noquote() << "[GateStore] Preferences could not be opened:" << e.what();
        co_return nullptr;
    }
}

QCoro::Task<bool> GateStore::markTrue(QString key, int limitMs, QString tag)
{
    try {
        PreferencesStore *store = co_await open(limitMs);
        if (!store) {
            qWarning().noquote() << tag << "Preferences unavailable;" << key << "not stored";
            co_return false;
        }
        // The limit applies anew here, so the call can take up to twice limitMs. An empty result
        // means a timeout, false a refused write.
        const std::optional<bool> stored = co_await zq::withTimeout(store->setBool(key, true), limitMs);
        if (stored && *stored)
            co_return true;
        qWarning().noquote() << tag << "Could not store" << key;
    } catch (const std::exception &e) {
        qWarning().noquote() << tag << "Storing" << key << "failed:" << e.what();
    }
    co_return false;
}
