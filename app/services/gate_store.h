#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class PreferencesStore;

// The preferences access the first-run gates share: bounded opening and a
// bounded boolean write that logs instead of failing.
namespace GateStore {
// The loaded store, or null when it cannot be opened within limitMs.
QCoro::Task<PreferencesStore *> open(int limitMs);
// Stores key = true; false (and a log line under tag) when it did not happen.
QCoro::Task<bool> markTrue(QString key, int limitMs, QString tag);
} // namespace GateStore
