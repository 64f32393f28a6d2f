/*
 * Checks which service addresses a build configuration accepts and how a JSON override is laid
 * over the compiled values. The address table feeds one static predicate. The override tests start
 * from BuildConfig::compiled(), pass in a JSON text and an error string, and compare the returned
 * copy with the base member by member.
 */
#include "core/build_config.h"

#include <QTest>

class BuildConfigTest : public QObject {
    Q_OBJECT
private slots:
    void serviceUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://api.example.com" << true;
        QTest::newRow("https explicit 443") << "https://api.example.com:443" << true;
        QTest::newRow("https other port") << "https://api.example.com:8443" << false;
        QTest::newRow("http remote") << "http://api.example.com" << false;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080" << true;
        QTest::newRow("http loopback other") << "http://127.4.5.6:8080" << true;
        QTest::newRow("http localhost") << "http://localhost:9000" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:9000" << true;
        QTest::newRow("http private range") << "http://192.168.1.2" << false;
        QTest::newRow("credentials") << "https://user:pw@api.example.com" << false;
        QTest::newRow("ftp") << "ftp://api.example.com" << false;
        // The scheme is right but the host is empty, so a check of the scheme alone would accept
        // it.
        QTest::newRow("no host") << "https://" << false;
    }
    void serviceUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QCOMPARE(BuildConfig::isAcceptableServiceUrl(QUrl(url)), accepted);
    }

    void overrideReplacesOnlyValidMembers()
    {
        BuildConfig base = BuildConfig::compiled();
        // Differs from the host in the JSON, so the comparison below can only pass if the override
        // was applied.
        base.notebookHost = QStringLiteral("notebook.example");
        const QByteArray json = "{\"apiBase\":\"http://127.0.0.1:5555\",\"functionsBase\":\"http://evil.example\","
                                "\"notebookHost\":\"notebook.test\",\"trustedUpdateHosts\":[\"Updates.Test\"],"
                                "\"buildNumber\":\"77\",\"operatorName\":\"PT Contoh\",\"supportEmail\":\"help@contoh.test\","
                                "\"accountsRegionalHosts\":[\"Accounts.Provider.CO.test\",\"accounts.provider.sa.test\"],"
                                "\"accountInterstitialHost\":\"checks.provider.test\"}";
        QString error;
        const BuildConfig c = BuildConfig::applyOverride(base, json, &error);
        QCOMPARE(c.apiBase, QUrl(QStringLiteral("http://127.0.0.1:5555")));
        QCOMPARE(c.functionsBase, base.functionsBase); // plain http off loopback is refused
        QVERIFY(error.contains(QLatin1String("functionsBase")));
        QCOMPARE(c.notebookHost, QStringLiteral("notebook.test"));
        QCOMPARE(c.trustedUpdateHosts, base.trustedUpdateHosts); // only the build names them
        QCOMPARE(c.buildNumber, QStringLiteral("77"));
        QCOMPARE(c.operatorName, QStringLiteral("PT Contoh"));
        QCOMPARE(c.supportEmail, QStringLiteral("help@contoh.test"));
        // The JSON does not name this member, so the base value has to survive.
        QCOMPARE(c.businessAddress, base.businessAddress);
        QCOMPARE(c.accountInterstitialHost, QStringLiteral("checks.provider.test"));
        // The capitals of Accounts.Provider.CO.test come back lowered, and the list keeps its
        // order.
        QCOMPARE(c.accountsRegionalHosts,
                 (QStringList{QStringLiteral("accounts.provider.co.test"), QStringLiteral("accounts.provider.sa.test")}));
    }

    void brokenOverrideKeepsEverything()
    {
        const BuildConfig base = BuildConfig::compiled();
        QString error;
        // The array is never closed, so nothing can be read from it: the error is set and the base
        // values come back.
        const BuildConfig c = BuildConfig::applyOverride(base, "[1,2", &error);
        QVERIFY(!error.isEmpty());
        QCOMPARE(c.notebookHost, base.notebookHost);
        QCOMPARE(c.appVersion, base.appVersion);
    }
};

QTEST_MAIN(BuildConfigTest)
#include "build_config_test.moc"
