// The cached user record of a web-session user as the preferences store holds
// it ({"name", "email", "photo_url"}), read by the session restore at every
// start and again when the sign-in screen confirms the same account, which
// writes the record back.
//
// The input is the stored text (UTF-8, or UTF-16 after FF FE).
//
// Properties: the restore never throws and always brings the web-session user
// back under uid "web_" + the verified e-mail: the stored record when it reads
// as a JSON object nested no deeper than the stores allow (its strings as
// they stand, numbers and truth values as text, missing or null values
// empty), else a record made from the e-mail; the restore writes nothing. The
// record it gives copies and prints, and its printed form reads back as the
// same record. The confirmation writes a record that keeps the cached name
// (or the e-mail's local part when it has none) and photo under the e-mail,
// and that reads back the same at the next start.

#include "base/bounded_json.h"
#include "fake_preferences_store.h"
#include "fuzz_support.h"
#include "platform/native_services.h"
#include "services/auth_service.h"
#include "services/persistent_google_session.h"

namespace {

using Json = nlohmann::ordered_json;

const QString kEmail = QStringLiteral("aisyah.rahman@mail.test");
const QString kUid = QStringLiteral("web_") + kEmail;
const QString kRecordKey = QStringLiteral("zarqelin_cached_user_") + kUid;

// A stored value's text as the record gives it, for the values whose text
// does not depend on how a number is printed.
std::optional<QString> plainText(const Json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_boolean())
        return it->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

QString describe(const std::optional<UserModel> &user)
{
    if (!user)
        return QStringLiteral("none");
    return user->uid() + QLatin1Char('|') + user->name() + QLatin1Char('|') + user->email() + QLatin1Char('|')
           + user->photoUrl();
}

std::optional<UserModel> restore()
{
    try {
        return Fuzz::finish(AuthService().restoreSession());
    } catch (const std::exception &e) {
        Fuzz::fail("the restore never throws", QString::fromUtf8(e.what()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    Fuzz::Services services([] {
        AuthService::resetForTests();
        PersistentGoogleSession::resetForTests();
    });
    // No cloud app: the web session is the only way back in, as in this build.
    NativeServices::instance().cloudApp.reset();
    const auto &store = services.preferences;
    const QString stored = Fuzz::text(Fuzz::bytes(data, size));
    store->values.insert(QStringLiteral("web_session_active"), true);
    store->values.insert(QString::fromLatin1(PersistentGoogleSession::kVerifiedOwnerKey), kEmail);
    store->values.insert(kRecordKey, stored);

    const std::optional<UserModel> user = restore();
    FUZZ_CHECK(user && user->uid() == kUid, describe(user));
    FUZZ_CHECK(store->writeLog.isEmpty(), store->writeLog.join(QLatin1Char(',')));
    FUZZ_CHECK(AuthService().cachedCurrentUser() == user, describe(AuthService().cachedCurrentUser()));

    const Json record = stored.isEmpty() ? Json(nullptr) : zq::parseBoundedJson(stored);
    if (record.is_object()) {
        for (const auto &[key, value] : {std::pair{"name", &UserModel::name}, std::pair{"email", &UserModel::email},
                                         std::pair{"photo_url", &UserModel::photoUrl}}) {
            const std::optional<QString> expected = plainText(record, key);
            FUZZ_CHECK(!expected || (*user.*value)() == *expected, QString::fromLatin1(key) + QLatin1Char('=') + describe(user));
        }
    } else {
        FUZZ_CHECK(*user == UserModel::forWebSession(kEmail), describe(user));
    }

    // What a later write stores reads back as the same record.
    const std::string printed = user->toJsonMap().dump();
    const Json reread = zq::parseBoundedJson(std::string_view(printed));
    FUZZ_CHECK(reread.is_object() && UserModel::fromMap(kUid, reread) == *user, QString::fromStdString(printed));

    // The sign-in screen confirms the same account in a later run.
    AuthService::resetForTests();
    Fuzz::finish(AuthService::establishVerifiedWebUser(kEmail));
    const UserModel confirmed = UserModel::forWebSession(kEmail, user);
    FUZZ_CHECK(AuthService().cachedCurrentUser() == confirmed, describe(AuthService().cachedCurrentUser()));
    FUZZ_CHECK(!confirmed.name().isEmpty(), describe(confirmed));
    const QVariant written = store->values.value(kRecordKey);
    FUZZ_CHECK(written.typeId() == QMetaType::QString, QString::fromLatin1(written.typeName()));
    const Json writtenRecord = zq::parseBoundedJson(written.toString());
    FUZZ_CHECK(writtenRecord.is_object() && UserModel::fromMap(kUid, writtenRecord) == confirmed, written.toString());

    // The next start reads what the confirmation wrote.
    AuthService::resetForTests();
    store->writeLog.clear();
    FUZZ_CHECK(restore() == std::optional<UserModel>(confirmed), describe(confirmed));
    return 0;
}
