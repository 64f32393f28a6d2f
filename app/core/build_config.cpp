#include "core/build_config.h"

#include "build_settings.h"

#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <nlohmann/json.hpp>

namespace {

QUrl serviceUrl(const QString &hostOrUrl)
{
    if (hostOrUrl.isEmpty())
        return {};
    QUrl url = hostOrUrl.contains(QLatin1String("://")) ? QUrl(hostOrUrl)
                                                        : QUrl(QStringLiteral("https://") + hostOrUrl);
    return BuildConfig::isAcceptableServiceUrl(url) ? url : QUrl();
}

QStringList splitHosts(const QString &list)
{
    QStringList out;
    for (const QString &h : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << h.trimmed().toLower();
    return out;
}

BuildConfig fromEnvironment()
{
    BuildConfig c = BuildConfig::compiled();
    const QByteArray path = qgetenv("ZQ_CONFIG_FILE");
    if (path.isEmpty())
        return c;
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[Config] Override file cannot be read:" << f.fileName();
        return c;
    }
    QString error;
    c = BuildConfig::applyOverride(c, f.readAll(), &error);
    if (!error.isEmpty())
        qWarning().noquote() << "[Config] Override partly ignored:" << error;
    return c;
}

BuildConfig &current()
{
    static BuildConfig config = fromEnvironment();
    return config;
}

} // namespace

BuildConfig BuildConfig::compiled()
{
    BuildConfig c;
    c.appVersion = QStringLiteral(ZQ_APP_VERSION);
    c.buildNumber = QStringLiteral(ZQ_BUILD_NUMBER);
    c.notebookHost = QStringLiteral(ZQ_NOTEBOOK_HOST);
    c.notebookAltHost = QStringLiteral(ZQ_NOTEBOOK_ALT_HOST);
    c.accountsHost = QStringLiteral(ZQ_ACCOUNTS_HOST);
    c.accountsRegionalHosts = splitHosts(QStringLiteral(ZQ_ACCOUNTS_REGIONAL_HOSTS));
    c.accountManagementHost = QStringLiteral(ZQ_ACCOUNT_MANAGEMENT_HOST);
    c.videoAccountsHost = QStringLiteral(ZQ_VIDEO_ACCOUNTS_HOST);
    c.consentHost = QStringLiteral(ZQ_CONSENT_HOST);
    c.accountBarHost = QStringLiteral(ZQ_ACCOUNT_BAR_HOST);
    c.accountInterstitialHost = QStringLiteral(ZQ_ACCOUNT_INTERSTITIAL_HOST);
    c.providerDomain = QStringLiteral(ZQ_PROVIDER_DOMAIN);
    c.providerFamilyDomains = splitHosts(QStringLiteral(ZQ_PROVIDER_FAMILY_DOMAINS));
    c.upsellHosts = splitHosts(QStringLiteral(ZQ_UPSELL_HOSTS));
    c.assistantHost = QStringLiteral(ZQ_ASSISTANT_HOST);
    c.webViewDownloadUrl = QUrl(QStringLiteral(ZQ_WEBVIEW_DOWNLOAD_URL));
    c.apiBase = serviceUrl(QStringLiteral(ZQ_API_HOST));
    c.functionsBase = serviceUrl(QStringLiteral(ZQ_FUNCTIONS_HOST));
    c.googleClientId = QStringLiteral(ZQ_GOOGLE_CLIENT_ID);
    c.cloudProjectId = QStringLiteral(ZQ_CLOUD_PROJECT_ID);
    c.trustedUpdateHosts = splitHosts(QStringLiteral(ZQ_TRUSTED_UPDATE_HOSTS));
    c.operatorName = QStringLiteral(ZQ_OPERATOR_NAME);
    c.supportEmail = QStringLiteral(ZQ_SUPPORT_EMAIL);
    c.businessAddress = QStringLiteral(ZQ_BUSINESS_ADDRESS);
    return c;
}

BuildConfig BuildConfig::applyOverride(BuildConfig c, const QByteArray &json, QString *error)
{
    const auto doc = nlohmann::ordered_json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
    if (!doc.is_object()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return c;
    }
    auto text = [&](const char *name, QString &field) {
        auto it = doc.find(name);
        if (it != doc.end() && it->is_string())
            field = QString::fromStdString(it->get<std::string>());
    };
    auto url = [&](const char *name, QUrl &field) {
        QString raw;
        text(name, raw);
        if (raw.isEmpty())
            return;
        const QUrl parsed = serviceUrl(raw);
        if (parsed.isValid())
            field = parsed;
        else if (error)
            *error = QStringLiteral("%1 must be https, or http on loopback").arg(QString::fromLatin1(name));
    };
    auto hostList = [&](const char *name, QStringList &field) {
        auto it = doc.find(name);
        if (it == doc.end() || !it->is_array())
            return;
        field.clear();
        for (const auto &h : *it)
            if (h.is_string())
                field << QString::fromStdString(h.get<std::string>()).toLower();
    };
    text("appVersion", c.appVersion);
    text("buildNumber", c.buildNumber);
    text("notebookHost", c.notebookHost);
    text("notebookAltHost", c.notebookAltHost);
    text("accountsHost", c.accountsHost);
    text("accountManagementHost", c.accountManagementHost);
    text("videoAccountsHost", c.videoAccountsHost);
    text("consentHost", c.consentHost);
    text("accountBarHost", c.accountBarHost);
    text("accountInterstitialHost", c.accountInterstitialHost);
    text("providerDomain", c.providerDomain);
    text("assistantHost", c.assistantHost);
    hostList("accountsRegionalHosts", c.accountsRegionalHosts);
    hostList("providerFamilyDomains", c.providerFamilyDomains);
    hostList("upsellHosts", c.upsellHosts);
    QString download;
    text("webViewDownloadUrl", download);
    if (!download.isEmpty())
        c.webViewDownloadUrl = QUrl(download);
    url("apiBase", c.apiBase);
    url("functionsBase", c.functionsBase);
    text("googleClientId", c.googleClientId);
    text("cloudProjectId", c.cloudProjectId);
    // trustedUpdateHosts only from the build: a file must not widen where
    // installer packages may come from.
    text("operatorName", c.operatorName);
    text("supportEmail", c.supportEmail);
    text("businessAddress", c.businessAddress);
    return c;
}

bool BuildConfig::isAcceptableServiceUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url.port(443) == 443;
    if (scheme == QLatin1String("http")) {
        const QString host = url.host();
        if (host == QLatin1String("localhost"))
            return true;
        QHostAddress address(host);
        return !address.isNull() && address.isLoopback();
    }
    return false;
}

const BuildConfig &BuildConfig::instance() { return current(); }

void BuildConfig::reload() { current() = fromEnvironment(); }

void BuildConfig::set(const BuildConfig &config) { current() = config; }
