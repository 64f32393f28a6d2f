#include "models/user_model.h"

#include "platform/cloud_auth.h"

#include <QLocale>

#include <cmath>

namespace {

QString textOf(const nlohmann::ordered_json &value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case nlohmann::json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case nlohmann::json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case nlohmann::json::value_t::number_float: {
        const double d = value.get<double>();
        QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        // A whole double keeps its decimal point, as the stored form wrote it.
        if (std::isfinite(d) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        return QString();
    default:
        return QString::fromStdString(value.dump());
    }
}

QString field(const nlohmann::ordered_json &map, const char *key)
{
    if (!map.is_object())
        return QString();
    const auto it = map.find(key);
    return it == map.end() ? QString() : textOf(*it);
}

} // namespace

UserModel::UserModel(QString uid, QString name, QString email, QString photoUrl)
    : m_uid(std::move(uid)), m_name(std::move(name)), m_email(std::move(email)), m_photoUrl(std::move(photoUrl))
{
}

UserModel UserModel::fromMap(QString uid, const nlohmann::ordered_json &map)
{
    return UserModel(std::move(uid), field(map, "name"), field(map, "email"), field(map, "photo_url"));
}

UserModel UserModel::fromCloudProfile(const CloudUser &user)
{
    const QString name = user.displayName.isEmpty() ? QString::fromLatin1(kDefaultName) : user.displayName;
    return UserModel(user.uid, name, user.email, user.photoUrl);
}

UserModel UserModel::forWebSession(const QString &email, const std::optional<UserModel> &cached)
{
    const QString uid = QStringLiteral("web_") + email;
    if (!cached)
        return UserModel(uid, emailLocalPart(email), email, QString());
    const QString name = cached->name().isEmpty() ? emailLocalPart(email) : cached->name();
    return UserModel(uid, name, email, cached->photoUrl());
}

UserModel UserModel::withUid(QString uid) const { return UserModel(std::move(uid), m_name, m_email, m_photoUrl); }

nlohmann::ordered_json UserModel::toJsonMap() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["name"] = m_name.toStdString();
    map["email"] = m_email.toStdString();
    map["photo_url"] = m_photoUrl.toStdString();
    return map;
}

QString emailLocalPart(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at < 0 ? email : email.left(at);
}
