#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The build's settings: version, outside hosts, sign-in client id, cloud
// project. Compiled in from CMake; a file named by ZQ_CONFIG_FILE (JSON with
// the same member names) may override them for tests and development.
struct BuildConfig {
    QString appVersion;
    QString buildNumber;
    QString notebookHost;
    QString notebookAltHost;
    QString accountsHost;
    QStringList accountsRegionalHosts; // the accounts host's regional variants, each named
    QString accountManagementHost;
    QString videoAccountsHost;       // the video site's accounts host
    QString consentHost;
    QString accountBarHost;
    QString accountInterstitialHost; // account checks shown in the middle of a sign-in
    QString providerDomain;          // the provider's main domain
    QStringList providerFamilyDomains; // regional, static, user-content, API and captcha domains
    QStringList upsellHosts;
    QString assistantHost;
    QUrl webViewDownloadUrl;
    QUrl apiBase;       // maker's HTTP service, e.g. https://api.example
    QUrl functionsBase; // maker's HTTP functions
    QString googleClientId;
    QString cloudProjectId;
    QStringList trustedUpdateHosts;
    QString operatorName;    // who runs the service, as the legal documents name it
    QString supportEmail;    // the support address in the legal documents
    QString businessAddress; // the operator's business address

    static const BuildConfig &instance();
    // Re-reads the compiled settings and the override file (tests).
    static void reload();
    // Replaces the settings in force (tests).
    static void set(const BuildConfig &config);

    static BuildConfig compiled();
    // Applies a JSON override; members that are absent or invalid keep their value.
    static BuildConfig applyOverride(BuildConfig base, const QByteArray &json, QString *error = nullptr);

    // https on the default port, or plain http to a loopback address.
    static bool isAcceptableServiceUrl(const QUrl &url);
};
