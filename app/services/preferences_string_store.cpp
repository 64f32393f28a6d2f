#include "services/preferences_string_store.h"

#include "base/async.h"
#include "base/bounded_json.h"
#include "core/preferences.h"
#include "platform/preferences_store.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

QCoro::Task<PreferencesStore *> openStringStore()
{
    const auto store = co_await zq::withTimeout(Preferences::obtain(), PreferencesStringStore::kStoreOpenLimitMs);
    co_return store ? *store : nullptr;
}

Json scalarJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return nullptr;
    }
}

// Each string element that is JSON text becomes that value; any other
// element is kept as it is.
QString listAsJsonArray(const QVariantList &items)
{
    Json array = Json::array();
    for (const QVariant &item : items) {
        if (item.typeId() == QMetaType::QString) {
            const std::string text = item.toString().toStdString();
            Json decoded = zq::parseBoundedJson(std::string_view(text));
            array.push_back(decoded.is_discarded() ? Json(text) : std::move(decoded));
        } else {
            array.push_back(scalarJson(item));
        }
    }
    return QString::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace

QCoro::Task<std::optional<QString>> PreferencesStringStore::read(QString key) const
{
    PreferencesStore *store = co_await openStringStore();
    if (!store)
        throw SavedDataError(kStoreUnavailable);
    const QVariant value = store->value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        co_return value.toString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        co_return listAsJsonArray(value.toList());
    default:
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>> PreferencesStringStore::readUtf8(QString key) const
{
    PreferencesStore *store = co_await openStringStore();
    if (!store)
        throw SavedDataError(kStoreUnavailable);
    if (std::optional<QByteArray> text = store->utf8String(key))
        co_return text;
    // Only values that are not strings are left: none is long.
    const QVariant value = store->value(key);
    switch (value.typeId()) {
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        co_return listAsJsonArray(value.toList()).toUtf8();
    default:
        co_return std::nullopt;
    }
}

QCoro::Task<bool> PreferencesStringStore::writeUtf8(QString key, QByteArray value) const
{
    PreferencesStore *store = co_await openStringStore();
    if (!store)
        co_return false;
    if (!store->utf8String(key) && store->value(key).isValid()) {
        const bool removed = co_await store->remove(key);
        if (!removed)
            co_return false;
    }
    co_return co_await store->setUtf8String(key, std::move(value));
}

QCoro::Task<bool> PreferencesStringStore::write(QString key, QString value) const
{
    PreferencesStore *store = co_await openStringStore();
    if (!store)
        co_return false;
    const QVariant present = store->value(key);
    if (present.isValid() && present.typeId() != QMetaType::QString) {
        const bool removed = co_await store->remove(key);
        if (!removed)
            co_return false;
    }
    co_return co_await store->setString(key, value);
}
