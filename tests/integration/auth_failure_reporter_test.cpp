/*
 * Checks the reports that AuthFailureReporter posts to a fake functions host: how values are
 * sanitised, the exact form and headers, one report per stage and code, no second try after a
 * failed delivery, and the version fields. Reports go out in the background, so tests call
 * reportOnce, wait for the server to have received the request and then compare it. The version
 * comes from whatever AppInfo is installed and has to be loaded explicitly; until then both
 * version fields read "unknown". Each test that touches this state begins with a new
 * TestEnvironment.
 */
#include "core/build_config.h"
#include "core/report_platform.h"
#include "coro_test.h"
#include "fake_http_server.h"
#include "platform/app_info.h"
#include "platform/native_services.h"
#include "services/auth_failure_reporter.h"
#include "test_environment.h"

#include <QTest>

namespace {

// Hands out a preset version, or fails on demand.
class FixedAppInfo : public AppInfo {
public:
    AppVersionInfo info;
    bool fail = false;
    QCoro::Task<AppVersionInfo> load() override
    {
        // load() is a coroutine, so the exception is kept in the task and surfaces where the task
        // is awaited, not at the call.
        if (fail)
            throw std::runtime_error("no bundle information");
        co_return info;
    }
    QString executablePath() const override { return QString(); }
};

} // namespace

class AuthFailureReporterTest : public QObject {
    Q_OBJECT

    // The functions host is the fake server.
    struct Fixture {
        // Members are built in this order and destroyed in reverse, so the environment exists
        // before the server becomes the functions host and outlives it.
        TestEnvironment env;
        FakeHttpServer server;
        // Installs a default reply of 200; a test that needs another one sets it again for the
        // same path.
        Fixture()
        {
            server.serveAsFunctionsHost();
            server.setReply("POST", "/reportAuthFailure", ScriptedReply::json(200, "{}"));
        }
        // Waits until the version is loaded, so reports sent after this call carry it. The AppInfo
        // must be installed first, because loading reads from it.
        void setVersion(QString version, QString build)
        {
            auto info = std::make_shared<FixedAppInfo>();
            info->info = {std::move(version), std::move(build)};
            NativeServices::instance().appInfo = info;
            awaitTask(AuthFailureReporter::loadAppVersion());
        }
    };

    // The expected body, compared byte for byte, so the order of the fields counts. Values are
    // inserted without percent-encoding and must consist of characters that need none.
    static QByteArray form(const QString &stage, const QString &code, const QString &version = "unknown",
                           const QString &build = "unknown")
    {
        return QStringLiteral("platform=%1&stage=%2&code=%3&category=webview&appVersion=%4&buildNumber=%5"
                              "&edition=standard&schema_version=2")
            .arg(ReportPlatform::label(), stage, code, version, build)
            .toUtf8();
    }

private slots:
    void sanitize_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "unknown";
        // This row and the next mark the limit: 80 characters pass, while 81 turn the whole value
        // into "unknown" instead of being cut short.
        QTest::newRow("80 characters") << QString(80, 'a') << QString(80, 'a');
        QTest::newRow("81 characters") << QString(81, 'a') << "unknown";
        QTest::newRow("space") << "load failed" << "unknown";
        QTest::newRow("slash") << "http/2" << "unknown";
        QTest::newRow("at sign") << "jane@example.com" << "unknown";
        QTest::newRow("plus") << "1.4.2+5" << "unknown";
        // A pattern that ends in a dollar sign would accept this value, since the dollar also
        // matches just before a final newline.
        QTest::newRow("newline at end") << "abc\n" << "unknown";
        QTest::newRow("error type") << "load-CANNOT_CONNECT_TO_HOST" << "load-CANNOT_CONNECT_TO_HOST";
        QTest::newRow("version") << "1.4.2" << "1.4.2";
        QTest::newRow("colon") << "http-503:x" << "http-503:x";
    }
    void sanitize()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(AuthFailureReporter::sanitize(value), expected);
    }

    void reportIsAFormWithoutAuthorization()
    {
        Fixture fx;
        // With the cloud set up and a user signed in, a token could be had; the last check shows
        // that none was even asked for.
        awaitTask(fx.env.cloud->initializeDefault());
        fx.env.auth->signIn("uid-1", "jane@example.com"); // a signed-in user changes nothing
        fx.setVersion("1.4.2", "42");
        AuthFailureReporter::reportOnce("load-CANNOT_CONNECT_TO_HOST", "login-webview");
        QVERIFY(fx.server.waitForRequests(1));
        const RecordedRequest req = fx.server.lastRequest();
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.target, QByteArray("/reportAuthFailure"));
        // The content type and nothing else of ours: no authorization, no cookie.
        QCOMPARE(req.callerHeaders(),
                 (FakeHttpHeaders{{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}}));
        QCOMPARE(req.body, form("login-webview", "load-CANNOT_CONNECT_TO_HOST", "1.4.2", "42"));
        QVERIFY(fx.env.auth->tokenCalls.isEmpty());
    }

    // Five calls make three requests: the second repeats the first, the third differs in its
    // stage, and the last two share the key of room-load and "unknown".
    void oncePerStageAndCode()
    {
        Fixture fx;
        AuthFailureReporter::reportOnce("google-rejected", "login-webview");
        AuthFailureReporter::reportOnce("google-rejected", "login-webview");
        AuthFailureReporter::reportOnce("google-rejected", "room-load");
        // Codes that sanitise to "unknown" share one key per stage.
        AuthFailureReporter::reportOnce("load failed", "room-load");
        AuthFailureReporter::reportOnce("http/2 error", "room-load");
        QVERIFY(fx.server.waitForRequests(3));
        // Leaves time for a surplus fourth request to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(fx.server.requestCount(), 3);
        QList<QByteArray> bodies;
        for (const auto &r : fx.server.requests())
            bodies << r.body;
        // Reports may arrive in any order, so both lists are sorted before they are compared.
        std::sort(bodies.begin(), bodies.end());
        QList<QByteArray> expected{form("login-webview", "google-rejected"), form("room-load", "google-rejected"),
                                   form("room-load", "unknown")};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(bodies, expected);
    }

    void aFailedDeliveryIsNotRetried_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hang");
        QTest::newRow("server error") << 500 << false;
        QTest::newRow("redirect") << 302 << false;
        // The status is not used here, because the server holds its answer back.
        QTest::newRow("no answer") << 0 << true;
    }
    void aFailedDeliveryIsNotRetried()
    {
        QFETCH(int, status);
        QFETCH(bool, hang);
        Fixture fx;
        ScriptedReply reply = status == 302 ? ScriptedReply::redirect(302, "/other") : ScriptedReply::json(status, "");
        reply.hang = hang;
        fx.server.setReply("POST", "/reportAuthFailure", reply);
        AuthFailureReporter::reportOnce("not-ready-timeout", "room-load");
        QVERIFY(fx.server.waitForRequests(1));
        // A failed or still unanswered delivery has used up the key, so this call sends nothing.
        // The count covers any path, so the redirect row also shows that /other is not requested.
        AuthFailureReporter::reportOnce("not-ready-timeout", "room-load");
        QTest::qWait(50);
        QCOMPARE(fx.server.requestCount(), 1);
    }

    void versionRules_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("expectedVersion");
        QTest::addColumn<QString>("expectedBuild");
        QTest::newRow("plain") << "2.0.1" << "17" << false << "2.0.1" << "17";
        // The plus sign is not an accepted character, so the version becomes "unknown". The build
        // number is judged separately and stays 17.
        QTest::newRow("build suffix") << "2.0.1+17" << "17" << false << "unknown" << "17";
        QTest::newRow("empty") << "" << "" << false << "unknown" << "unknown";
        // The exception must not escape from loadAppVersion(); both values simply stay "unknown".
        QTest::newRow("load fails") << "2.0.1" << "17" << true << "unknown" << "unknown";
    }
    void versionRules()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(bool, fail);
        QFETCH(QString, expectedVersion);
        QFETCH(QString, expectedBuild);
        TestEnvironment env;
        auto info = std::make_shared<FixedAppInfo>();
        info->info = {version, build};
        info->fail = fail;
        NativeServices::instance().appInfo = info;
        awaitTask(AuthFailureReporter::loadAppVersion());
        QCOMPARE(AuthFailureReporter::appVersion(), expectedVersion);
        QCOMPARE(AuthFailureReporter::buildNumber(), expectedBuild);
    }

    void payloadBeforeVersionIsKnown()
    {
        // The rows of versionRules have already loaded versions in this process, so "unknown" also
        // depends on a new environment starting without them.
        TestEnvironment env;
        const auto fields = AuthFailureReporter::payload("http-503", "room-load");
        QStringList keys;
        for (const auto &f : fields)
            keys << f.first;
        QCOMPARE(keys, (QStringList{"platform", "stage", "code", "category", "appVersion", "buildNumber", "edition",
                                    "schema_version"}));
        // Positions 4 and 5 are appVersion and buildNumber in the key order checked above.
        QCOMPARE(fields.at(4).second, QStringLiteral("unknown"));
        QCOMPARE(fields.at(5).second, QStringLiteral("unknown"));
    }
};

QTEST_MAIN(AuthFailureReporterTest)
#include "auth_failure_reporter_test.moc"
