#include "fake_preferences_store.h"

#include "core/async.h"
#include "fake_hang.h"

QCoro::Task<bool> FakePreferencesStore::load()
{
    ++loadCalls;
    if (eventLog)
        *eventLog << QStringLiteral("preferences");
    if (hangLoad)
        co_await hangUntilTeardown();
    if (loadDelayMs > 0)
        co_await zq::delay(loadDelayMs);
    if (failLoad)
        co_return false;
    m_loaded = true;
    co_return true;
}

QCoro::Task<bool> FakePreferencesStore::setValue(QString key, QVariant value)
{
    if (writeDelayMs > 0)
        co_await zq::delay(writeDelayMs);
    if (failWrites || failingKeys.contains(key))
        co_return false;
    writeLog << key + QLatin1Char('=') + value.toString();
    if (sharedWriteLog)
        *sharedWriteLog << writeLog.last();
    values.insert(key, value);
    co_return true;
}

QCoro::Task<bool> FakePreferencesStore::remove(QString key)
{
    if (writeDelayMs > 0)
        co_await zq::delay(writeDelayMs);
    if (failWrites || failingKeys.contains(key))
        co_return false;
    writeLog << QLatin1Char('-') + key;
    if (sharedWriteLog)
        *sharedWriteLog << writeLog.last();
    values.remove(key);
    co_return true;
}
