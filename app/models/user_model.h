#pragma once

#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

struct CloudUser;

// The signed-in account: a cloud account user, or a user known only through
// the Google web session (uid "web_" + the normalised e-mail). Made whole and
// never changed; a changed user is a new record. Missing values are the empty
// text.
class UserModel {
public:
    UserModel() = default;
    UserModel(QString uid, QString name, QString email, QString photoUrl);

    // Reads the stored form; the uid is the caller's (it is the key's suffix).
    // Keys that are missing or null read as the empty text, numbers as their
    // decimal text; the e-mail is taken exactly as stored.
    static UserModel fromMap(QString uid, const nlohmann::ordered_json &map);

    // The record of a cloud account: its display name, else "Pengguna".
    static UserModel fromCloudProfile(const CloudUser &user);

    // The record of a web-session user with the normalised e-mail `email`,
    // keeping the cached record's name (when not empty) and photo.
    static UserModel forWebSession(const QString &email, const std::optional<UserModel> &cached = std::nullopt);

    // The same name, e-mail and photo under another uid.
    UserModel withUid(QString uid) const;

    // {"name", "email", "photo_url"} in this order.
    nlohmann::ordered_json toJsonMap() const;

    const QString &uid() const { return m_uid; }
    const QString &name() const { return m_name; }
    const QString &email() const { return m_email; }
    const QString &photoUrl() const { return m_photoUrl; }

    bool operator==(const UserModel &other) const = default;

    static constexpr const char *kDefaultName = "Pengguna";

private:
    QString m_uid;
    QString m_name;
    QString m_email;
    QString m_photoUrl;
};

// The text before the first at sign, or the whole text without one.
QString emailLocalPart(const QString &email);

Q_DECLARE_METATYPE(UserModel)
Q_DECLARE_METATYPE(std::optional<UserModel>)
