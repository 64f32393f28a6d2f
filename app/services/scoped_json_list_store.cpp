#include "services/scoped_json_list_store.h"

#include <QCryptographicHash>

namespace list_store_detail {

std::optional<Json> decodeObjectArray(const QString &raw)
{
    Json value = Json::parse(raw.toStdString(), nullptr, false);
    if (value.is_discarded() || !value.is_array())
        return std::nullopt;
    for (const Json &element : value)
        if (!element.is_object())
            return std::nullopt;
    return value;
}

QString encodeCompact(const Json &array)
{
    return QString::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString backupKey(const QString &key, const QString &raw)
{
    const QByteArray digest = QCryptographicHash::hash(raw.toUtf8(), QCryptographicHash::Sha256).toHex();
    return key + QStringLiteral("_corrupt_") + QString::fromLatin1(digest);
}

QCoro::Task<void> preserveDamaged(PreferencesStringStore strings, QString key, QString raw)
{
    const QString backup = backupKey(key, raw);
    const std::optional<QString> existing = co_await strings.read(backup);
    if (existing && *existing == raw)
        co_return;
    if (!co_await strings.write(backup, raw))
        throw SavedDataError(kCannotPreserve);
}

} // namespace list_store_detail
