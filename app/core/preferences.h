#pragma once

#include <QCoro/QCoroTask>

class PreferencesStore;

// The registered preferences store, loaded once on first use.
class Preferences {
public:
    // The loaded store, or null when none is registered or it cannot be opened.
    static QCoro::Task<PreferencesStore *> obtain();
};
