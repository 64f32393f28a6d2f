#include "fake_preferences_store.h"

#include "base/async.h"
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

std::optional<QByteArray> FakePreferencesStore::utf8String(const QString &key) const
{
    const QVariant value = values.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    const auto it = m_utf8.constFind(key);
    if (it != m_utf8.constEnd() && it->first.constData() == text.constData() && it->first.size() == text.size())
        return it->second;
    const QByteArray bytes = text.toUtf8();
    m_utf8.insert(key, {text, bytes});
    return bytes;
}
