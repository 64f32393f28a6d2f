#include "services/scoped_json_list_store.h"

#include "core/bounded_json.h"

#include <QCryptographicHash>

namespace list_store_detail {

std::optional<Json> decodeObjectArray(const QString &raw)
{
    Json value = zq::parseBoundedJson(raw);
    if (value.is_discarded() || !value.is_array())
        return std::nullopt;
    for (const Json &element : value)
        if (!element.is_object())
            return std::nullopt;
    return value;
}

QString encodeCompact(const Json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString joinArray(const std::vector<QStringView> &pieces, std::vector<Span> &spans)
{
    qsizetype length = 2 + qsizetype(pieces.empty() ? 0 : pieces.size() - 1);
    for (QStringView piece : pieces)
        length += piece.size();
    QString text;
    text.reserve(length);
    text += QLatin1Char('[');
    spans.clear();
    spans.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        spans.emplace_back(text.size(), pieces[i].size());
        text += pieces[i];
    }
    text += QLatin1Char(']');
    return text;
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
