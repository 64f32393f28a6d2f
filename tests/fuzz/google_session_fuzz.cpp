// The stored records of the Google web session (the owner and verified-owner
// e-mail addresses, the readiness flag, and the cookie record of an earlier
// scheme that is only ever removed) together with the cookies the web-view
// store reports, as the session restore at start-up reads them.
//
// The input is a JSON object {"records": {key: value}, "cookies": [{"name",
// "domain", "path", "expires", "secure", "value"}], "email": "..."}; any other
// input is the text of every record and of the e-mail.
//
// Properties: the restore ends and never throws; it answers true only when
// both owner records name the e-mail and a session cookie with a value
// applies to the notebook or the accounts origin; the earlier cookie record is
// gone afterwards; no stored value outside the session's own records changes.

#include "base/bounded_json.h"
#include "core/build_config.h"
#include "fake_preferences_store.h"
#include "fake_web_view_platform.h"
#include "fuzz_support.h"
#include "platform/native_services.h"
#include "services/persistent_google_session.h"

namespace {

using Json = nlohmann::ordered_json;

QVariant storedValue(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return qint64(value.get<std::int64_t>());
    if (value.is_number())
        return value.get<double>();
    return QString::fromStdString(value.dump());
}

QString textOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool sessionCookieFor(const CookieView &view, const QString &host)
{
    QUrl origin;
    origin.setScheme(QStringLiteral("https"));
    origin.setHost(host);
    origin.setPath(QStringLiteral("/"));
    for (const WebCookie &c : view.cookiesFor(origin).value_or(QList<WebCookie>()))
        if (c.hasValue && (c.name == QLatin1String("SID") || c.name == QLatin1String("__Secure-1PSID")
                           || c.name == QLatin1String("__Secure-3PSID")))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    Fuzz::Services services([] { PersistentGoogleSession::resetForTests(); });
    const auto &store = services.preferences;
    auto web = std::make_shared<FakeWebViewPlatform>();
    NativeServices::instance().webView = web;
    const QStringList ownKeys{QString::fromLatin1(PersistentGoogleSession::kOwnerKey),
                              QString::fromLatin1(PersistentGoogleSession::kVerifiedOwnerKey),
                              QString::fromLatin1(PersistentGoogleSession::kSessionEmailKey),
                              QString::fromLatin1(PersistentGoogleSession::kNotebookEmailKey),
                              QString::fromLatin1(PersistentGoogleSession::kReadyKey),
                              QString::fromLatin1(PersistentGoogleSession::kLegacyVaultKey)};

    const Json input = zq::parseBoundedJson(std::string_view(reinterpret_cast<const char *>(data), size));
    QString email;
    if (input.is_object()) {
        email = textOf(input, "email");
        if (const auto records = input.find("records"); records != input.end() && records->is_object())
            for (const auto &[key, value] : records->items())
                store->values.insert(QString::fromStdString(key), storedValue(value));
        if (const auto cookies = input.find("cookies"); cookies != input.end() && cookies->is_array()) {
            for (const Json &c : *cookies) {
                if (!c.is_object())
                    continue;
                WebCookie cookie;
                cookie.name = textOf(c, "name");
                cookie.domain = textOf(c, "domain");
                cookie.path = textOf(c, "path");
                cookie.expiry = QDateTime::fromString(textOf(c, "expires"), Qt::ISODate);
                if (const auto secure = c.find("secure"); secure != c.end() && secure->is_boolean())
                    cookie.secure = secure->get<bool>();
                cookie.hasValue = !textOf(c, "value").isEmpty();
                web->cookieView.upsert(cookie);
            }
        }
    } else {
        email = Fuzz::text(Fuzz::bytes(data, size));
        for (const QString &key : ownKeys)
            store->values.insert(key, email);
    }
    web->cookieView.markRead(); // the store has been read: its cookies are known
    store->values.insert(QStringLiteral("explicit_logout_v1"), false);
    QHash<QString, QVariant> others = store->values;
    for (const QString &key : ownKeys)
        others.remove(key);

    const QString wanted = email.trimmed().toLower();
    const auto owner = [&](const char *key) {
        const QVariant v = store->values.value(QString::fromLatin1(key));
        return v.typeId() == QMetaType::QString ? v.toString().trimmed().toLower() : QString();
    };
    const bool owned = !wanted.isEmpty() && owner(PersistentGoogleSession::kOwnerKey) == wanted
                       && owner(PersistentGoogleSession::kVerifiedOwnerKey) == wanted;
    const BuildConfig &config = BuildConfig::instance();
    const bool live = sessionCookieFor(web->cookieView, config.notebookHost)
                      || sessionCookieFor(web->cookieView, config.accountsHost);

    PersistentGoogleSession &session = PersistentGoogleSession::instance();
    const bool restored = Fuzz::finish(session.restoreSessionIfAvailable(email));
    FUZZ_CHECK(!restored || (owned && live), QStringLiteral("restored for ") + email);
    FUZZ_CHECK(restored || !(owned && live), QStringLiteral("not restored for ") + email);
    if (!wanted.isEmpty())
        FUZZ_CHECK(!store->values.contains(QString::fromLatin1(PersistentGoogleSession::kLegacyVaultKey)), QString());
    QHash<QString, QVariant> after = store->values;
    for (const QString &key : ownKeys)
        after.remove(key);
    FUZZ_CHECK(after == others, QStringLiteral("another stored value changed"));
    Fuzz::finish(session.hasLiveSessionTriState());
    return 0;
}
