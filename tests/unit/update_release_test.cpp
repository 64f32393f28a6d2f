#include "core/build_config.h"
#include "services/update/platform_release.h"
#include "services/update/trusted_update_address.h"
#include "services/update/update_info.h"
#include "services/update/update_service.h"
#include "test_environment.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList kHosts{QStringLiteral("updates.zarqelin.test"), QStringLiteral("downloads.zarqelin.test")};
const std::string kSha(64, 'a');
const std::string kShaUpper = std::string(32, 'B') + std::string(32, '7');

bool trusted(const QUrl &url) { return TrustedUpdateAddress::isTrusted(url, kHosts); }

// A document with the macOS entry at the top level.
QByteArray macos(const std::string &fields) { return QByteArray::fromStdString("{\"macos\":{" + fields + "}}"); }

std::string complete(const std::string &build = "42", const std::string &url = "https://updates.zarqelin.test/mac/Zarqelin-42.dmg")
{
    return "\"build\":" + build + ",\"url\":\"" + url + "\",\"version\":\"1.4.0\",\"sha256\":\"" + kSha + "\"";
}

} // namespace

class UpdateReleaseTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<int>("protocol");

        const QString sha = QString::fromStdString(kSha);
        const QString defaultNotes = QStringLiteral("Pembaruan Zarqelin AI");
        auto ok = [&](const char *name, const QByteArray &doc, qint64 build = 42, QString notes = QString(),
                      QString digest = QString(), int protocol = 0) {
            QTest::newRow(name) << doc << true << build << QStringLiteral("1.4.0")
                                << (digest.isNull() ? sha : digest) << (notes.isNull() ? defaultNotes : notes) << protocol;
        };
        auto none = [](const char *name, const QByteArray &doc) {
            QTest::newRow(name) << doc << false << qint64(0) << QString() << QString() << QString() << 0;
        };

        // Where the entry is.
        ok("platforms map", QByteArray::fromStdString("{\"platforms\":{\"macos\":{" + complete() + "}}}"));
        ok("top level", macos(complete()));
        none("platforms map without macos", QByteArray::fromStdString("{\"platforms\":{\"windows\":{}},\"macos\":{" + complete() + "}}"));
        ok("platforms not a map", QByteArray::fromStdString("{\"platforms\":[1],\"macos\":{" + complete() + "}}"));
        none("entry not a map", "{\"macos\":\"1.4.0\"}");
        none("document not an object", "[1,2]");
        none("empty document", "{}");

        // Build numbers.
        ok("build as text", macos(complete("\"42\"")));
        none("build with a fraction", macos(complete("42.5")));
        none("build as 42.0", macos(complete("42.0")));
        none("build zero", macos(complete("0")));
        none("build negative", macos(complete("-3")));
        none("build not a number", macos(complete("\"abc\"")));
        ok("largest build", macos(complete("\"9223372036854775807\"")), std::numeric_limits<qint64>::max());
        none("build past 64 bits as text", macos(complete("\"9223372036854775808\"")));
        none("build past 64 bits as number", macos(complete("18446744073709551615")));
        none("build in exponent form", macos(complete("1e20")));
        ok("alternative names", macos("\"latest_version_code\":42,\"apk_url\":\"https://updates.zarqelin.test/a.dmg\","
                                      "\"latest_version\":\"1.4.0\",\"sha256\":\"" + kSha + "\""));
        ok("null falls to the alternative", macos("\"build\":null,\"latest_version_code\":\"42\"," + complete().substr(11)));

        // Address and version.
        none("address not text", macos("\"build\":42,\"url\":5,\"apk_url\":\"https://updates.zarqelin.test/a.dmg\",\"version\":\"1.4.0\""));
        none("version empty", macos("\"build\":42,\"url\":\"https://updates.zarqelin.test/a.dmg\",\"version\":\"\""));
        none("version not text", macos("\"build\":42,\"url\":\"https://updates.zarqelin.test/a.dmg\",\"version\":14"));
        none("no address", macos("\"build\":42,\"version\":\"1.4.0\""));
        none("plain http", macos(complete("42", "http://updates.zarqelin.test/a.dmg")));
        none("port 8443", macos(complete("42", "https://updates.zarqelin.test:8443/a.dmg")));
        ok("port 443 given", macos(complete("42", "https://updates.zarqelin.test:443/a.dmg")));
        none("user information", macos(complete("42", "https://user@updates.zarqelin.test/a.dmg")));
        none("foreign host", macos(complete("42", "https://mirror.example.test/a.dmg")));
        none("host ending in a trusted name", macos(complete("42", "https://evil-updates.zarqelin.test/a.dmg")));
        none("subdomain of a trusted host", macos(complete("42", "https://x.updates.zarqelin.test/a.dmg")));
        none("executable path", macos(complete("42", "https://updates.zarqelin.test/a.exe")));
        none("no extension", macos(complete("42", "https://updates.zarqelin.test/download")));
        none("extension only in the query", macos(complete("42", "https://updates.zarqelin.test/get?file=a.dmg")));
        ok("package", macos(complete("42", "https://downloads.zarqelin.test/a.pkg")));
        ok("archive", macos(complete("42", "https://updates.zarqelin.test/a.zip")));
        ok("upper-case extension", macos(complete("42", "https://updates.zarqelin.test/A.DMG")));

        // Digest, notes and installer protocol.
        const std::string base = "\"build\":42,\"url\":\"https://updates.zarqelin.test/a.dmg\",\"version\":\"1.4.0\"";
        ok("digest kept in its case", macos(base + ",\"sha256\":\"" + kShaUpper + "\""), 42, QString(),
           QString::fromStdString(kShaUpper));
        ok("63 digits count as absent", macos(base + ",\"sha256\":\"" + kSha.substr(1) + "\""), 42, QString(), QLatin1String(""));
        ok("non-hexadecimal digest", macos(base + ",\"sha256\":\"" + std::string(63, 'a') + "g\""), 42, QString(),
           QLatin1String(""));
        ok("no digest", macos(base), 42, QString(), QLatin1String(""));
        ok("empty notes kept", macos(complete() + ",\"notes\":\"\""), 42, QLatin1String(""));
        ok("release notes", macos(complete() + ",\"release_notes\":\"Perbaikan sinkronisasi catatan.\""), 42,
           QStringLiteral("Perbaikan sinkronisasi catatan."));
        ok("notes not text", macos(complete() + ",\"notes\":7,\"release_notes\":\"Lebih cepat.\""), 42,
           QStringLiteral("Lebih cepat."));
        ok("neither notes text", macos(complete() + ",\"notes\":7"));
        ok("protocol truncated", macos(complete() + ",\"installer_protocol\":2.9"), 42, QString(), QString(), 2);
        ok("protocol as text", macos(complete() + ",\"installer_protocol\":\"3\""), 42, QString(), QString(), 3);
        ok("protocol not a number", macos(complete() + ",\"installer_protocol\":\"x\""));
        ok("protocol out of range", macos(complete() + ",\"installer_protocol\":1e30"));
    }
    void parse()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, parsed);
        const DocumentData data = DocumentData::parse(document.toStdString());
        const std::optional<PlatformRelease> release = PlatformRelease::parse(data, trusted);
        QCOMPARE(release.has_value(), parsed);
        if (!release)
            return;
        QFETCH(qint64, build);
        QFETCH(QString, version);
        QFETCH(QString, sha256);
        QFETCH(QString, notes);
        QFETCH(int, protocol);
        QCOMPARE(release->build, build);
        QCOMPARE(release->version, version);
        QCOMPARE(release->sha256.value_or(QString()), sha256);
        QCOMPARE(release->sha256.has_value(), !sha256.isEmpty());
        QCOMPARE(release->notes, notes);
        QCOMPARE(release->installerProtocol, protocol);
    }

    void trustedAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://updates.zarqelin.test/a.dmg" << true;
        QTest::newRow("second host") << "https://downloads.zarqelin.test/x/y.dmg" << true;
        QTest::newRow("explicit 443") << "https://updates.zarqelin.test:443/a.dmg" << true;
        QTest::newRow("host in capitals") << "https://UPDATES.zarqelin.test/a.dmg" << true;
        QTest::newRow("http") << "http://updates.zarqelin.test/a.dmg" << false;
        QTest::newRow("port 8443") << "https://updates.zarqelin.test:8443/a.dmg" << false;
        QTest::newRow("port 80 over https") << "https://updates.zarqelin.test:80/a.dmg" << false;
        QTest::newRow("user") << "https://user@updates.zarqelin.test/a.dmg" << false;
        QTest::newRow("user and password") << "https://user:pw@updates.zarqelin.test/a.dmg" << false;
        QTest::newRow("empty user information") << "https://@updates.zarqelin.test/a.dmg" << false;
        QTest::newRow("foreign host") << "https://cdn.example.test/a.dmg" << false;
        QTest::newRow("ends with a trusted name") << "https://notupdates.zarqelin.test/a.dmg" << false;
        QTest::newRow("trusted name as a subdomain") << "https://updates.zarqelin.test.evil.test/a.dmg" << false;
        QTest::newRow("ftp") << "ftp://updates.zarqelin.test/a.dmg" << false;
        QTest::newRow("no host") << "https:///a.dmg" << false;
    }
    void trustedAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QCOMPARE(TrustedUpdateAddress::isTrusted(QUrl(url), kHosts), accepted);
    }

    // Only the build's own list counts: the development configuration file
    // changes the settings in force, but never the trusted hosts.
    void trustedHostsCannotBeWidenedAtRunTime()
    {
        TestEnvironment env;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("config.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("{\"trustedUpdateHosts\":[\"evil.test\"],\"buildNumber\":\"9\"}");
        out.close();
        qputenv("ZQ_CONFIG_FILE", file.toLocal8Bit());
        BuildConfig::reload();
        qunsetenv("ZQ_CONFIG_FILE");
        QCOMPARE(BuildConfig::instance().buildNumber, QStringLiteral("9")); // the file was read
        const QUrl evil(QStringLiteral("https://evil.test/Zarqelin.dmg"));
        QVERIFY(!TrustedUpdateAddress::isTrustedUpdateAddress(evil));
        QVERIFY(!UpdateService::defaultSettings().isTrusted(evil));
        QCOMPARE(TrustedUpdateAddress::buildHosts(), BuildConfig::compiled().trustedUpdateHosts);
        BuildConfig c = BuildConfig::instance();
        c.trustedUpdateHosts = QStringList{QStringLiteral("evil.test")};
        BuildConfig::set(c);
        QVERIFY(!TrustedUpdateAddress::isTrustedUpdateAddress(evil));
        BuildConfig::reload();
    }

    void copyWithKeepsDownloadButNotProgress()
    {
        UpdateInfo info;
        info.version = QStringLiteral("1.4.0");
        info.progress = 0.5;
        const UpdateInfo downloaded = info.copyWith(true, QStringLiteral("/tmp/p.dmg"), 1.0);
        QVERIFY(downloaded.isReady());
        QCOMPARE(downloaded.progress, std::optional<double>(1.0));
        const UpdateInfo again = downloaded.copyWith();
        QVERIFY(again.isDownloaded);
        QCOMPARE(again.localFilePath, std::optional<QString>(QStringLiteral("/tmp/p.dmg")));
        QVERIFY(!again.progress.has_value()); // a copy without progress has none
        QCOMPARE(again.version, info.version);
    }

    void shouldRecheck_data()
    {
        QTest::addColumn<qint64>("sinceMs"); // -1: no last check
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("recheck");
        const qint64 half = 30LL * 60 * 1000;
        QTest::newRow("never checked") << qint64(-1) << false << true;
        QTest::newRow("just checked") << qint64(0) << false << false;
        QTest::newRow("a moment short") << half - 1 << false << false;
        QTest::newRow("exactly thirty minutes") << half << false << true;
        QTest::newRow("an hour") << 2 * half << false << true;
        QTest::newRow("ready, never checked") << qint64(-1) << true << false;
        QTest::newRow("ready, long ago") << 48 * half << true << false;
    }
    void shouldRecheck()
    {
        QFETCH(qint64, sinceMs);
        QFETCH(bool, ready);
        QFETCH(bool, recheck);
        const QDateTime now = QDateTime::currentDateTime();
        const std::optional<QDateTime> last = sinceMs < 0 ? std::nullopt : std::optional(now.addMSecs(-sinceMs));
        QCOMPARE(UpdateService::shouldRecheck(last, now, ready), recheck);
    }
};

QTEST_MAIN(UpdateReleaseTest)
#include "update_release_test.moc"
