#include "test_hosts.h"

BuildConfig TestHosts::config()
{
    BuildConfig c = BuildConfig::compiled();
    c.notebookHost = QString::fromLatin1(notebook);
    c.notebookAltHost = QString::fromLatin1(notebookAlt);
    c.accountsHost = QString::fromLatin1(accounts);
    c.accountsRegionalHosts = {QString::fromLatin1(accountsRegional), QString::fromLatin1(accountsRegionalOther)};
    c.accountManagementHost = QString::fromLatin1(accountManagement);
    c.videoAccountsHost = QString::fromLatin1(videoAccounts);
    c.consentHost = QString::fromLatin1(consent);
    c.accountBarHost = QString::fromLatin1(accountBar);
    c.accountInterstitialHost = QString::fromLatin1(accountInterstitial);
    c.providerDomain = QString::fromLatin1(provider);
    c.providerFamilyDomains = {QStringLiteral("provider.co.test"), QStringLiteral("static.test"),
                               QStringLiteral("usercontent.test"), QStringLiteral("apis.test"),
                               QStringLiteral("captcha.test")};
    c.upsellHosts = {QStringLiteral("one.provider.test"), QStringLiteral("workspace.provider.test"),
                     QStringLiteral("payments.provider.test"), QStringLiteral("store.provider.test")};
    c.assistantHost = QString::fromLatin1(assistant);
    c.webViewDownloadUrl = QUrl(QStringLiteral("https://runtime.download.test/get"));
    return c;
}

void TestHosts::install() { BuildConfig::set(config()); }
