#include "base/async.h"
#include "base/detached.h"
#include "core/report_platform.h"
#include "coro_test.h"
#include "services/auth_service.h"
#include "services/telemetry_service.h"
#include "test_environment.h"

#include <QCryptographicHash>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

QStringList g_chained;
void capturingHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtWarningMsg)
        g_chained << message;
}

QCoro::Task<void> failingLater()
{
    co_await zq::delay(1);
    throw std::runtime_error("lost in the background");
}

} // namespace

class TelemetryTest : public QObject {
    Q_OBJECT

    // A started cloud app with a signed-in cloud account user.
    struct Fixture {
        TestEnvironment env;
        Fixture()
        {
            awaitTask(env.cloud->initializeDefault());
            env.auth->signIn(QStringLiteral("uid-1"), QStringLiteral("jane.doe@example.com"));
            env.clock->freeze(QDateTime(QDate(2024, 5, 1), QTime(9, 30, 0, 125)));
        }
        QList<FakeCloudDocuments::Call> adds() const { return env.documents->callsOf(QStringLiteral("add")); }
        Json lastRecord() const { return adds().isEmpty() ? Json() : adds().last().data; }
    };

    static QString text(const Json &j, const char *key) { return QString::fromStdString(j.at(key).get<std::string>()); }

private slots:
    void sanitize_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("plain") << "nothing to hide" << "nothing to hide";
        QTest::newRow("bearer and e-mail")
            << "call by jane@example.com failed: authorization bearer abc.DEF-123_x"
            << "call by [REDACTED_EMAIL] failed: authorization Bearer [REDACTED_TOKEN]";
        QTest::newRow("capital Token keeps its case") << "Token: abc123 rest" << "Token: \"[REDACTED]\" rest";
        QTest::newRow("json secret") << "{\"password\":\"hunter2\",\"x\":1}" << "{\"password: \"[REDACTED]\",\"x\":1}";
        QTest::newRow("api key with equals") << "apiKey=AIzaSy123,next" << "apiKey: \"[REDACTED]\",next";
        QTest::newRow("access_token") << "access_token=ya29.a0 done" << "access_token: \"[REDACTED]\" done";
        QTest::newRow("cookies") << "Cookie: SID=abc; HSID=def; NID=keep"
                                 << "Cookie: SID=[REDACTED_COOKIE]; HSID=[REDACTED_COOKIE]; NID=keep";
        QTest::newRow("voucher code") << "voucher: ABCDE-12345 used" << "voucher: \"[REDACTED_CODE]\" used";
        QTest::newRow("short code stays") << "code=1234" << "code=1234";
        QTest::newRow("Code capital") << "Code=abcdef" << "Code: \"[REDACTED_CODE]\"";
        QTest::newRow("plus address") << "to a.b+c@mail.example.org." << "to [REDACTED_EMAIL].";
        // What pages write to their console, without a name before the secret.
        QTest::newRow("bare access token") << "fetch failed ya29.a0AfB_byC-12.xyz at app.js"
                                           << "fetch failed [REDACTED_TOKEN] at app.js";
        QTest::newRow("signed token")
            << "id eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiIxMjMifQ.c2lnbmF0dXJl-_x rejected"
            << "id [REDACTED_TOKEN] rejected";
        QTest::newRow("authorization code") << "redirect ?state=1&4/0AeaYSHBx_yZ-12abcdEF done"
                                            << "redirect ?state=1&[REDACTED_CODE] done";
        QTest::newRow("a path is not a code") << "see /v4/0.1/items and 4/2024" << "see /v4/0.1/items and 4/2024";
        QTest::newRow("session hash header")
            << "Authorization: SAPISIDHASH 1700000000_3f786850e387550fdab836ed7e6dc881de23001b, SAPISID1PHASH 17_ab"
            << "Authorization: SAPISIDHASH [REDACTED], SAPISID1PHASH [REDACTED]";
        QTest::newRow("api key") << "key AIzaSyD-9tSrke72PouQMnMX-a7eZSW0jkFMBWY used"
                                 << "key [REDACTED_KEY] used";
        QTest::newRow("address with an escaped at") << "owner siti.rahma\\u0040example.org missing"
                                                     << "owner [REDACTED_EMAIL] missing";
        QTest::newRow("address with a character reference")
            << "owner siti&#64;example.org, budi&#x40;mail.example.id" << "owner [REDACTED_EMAIL], [REDACTED_EMAIL]";
        QTest::newRow("address in other letters") << "from josé.ñúñez@correo.example and فاطمة@مثال.example"
                                                  << "from [REDACTED_EMAIL] and [REDACTED_EMAIL]";
    }
    void sanitize()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TelemetryService::sanitizeData(input), expected);
    }

    void maskEmail_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no at") << "jane" << "";
        QTest::newRow("two letters") << "jo@example.com" << "*@example.com";
        QTest::newRow("one letter") << "j@example.com" << "*@example.com";
        QTest::newRow("longer") << "jane.doe@example.com" << "j***e@example.com";
        QTest::newRow("second at") << "abc@x.com@y" << "a***c@x.com";
    }
    void maskEmail()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TelemetryService::maskEmail(input), expected);
    }

    void signatureUsesFirstThreeNonBlankLines()
    {
        const QString stack = QStringLiteral("\n   \n#0 a\n\n#1 b\n#2 c\n#3 d");
        const QString expected = QString::fromLatin1(
            QCryptographicHash::hash("boom::ctx::#0 a|#1 b|#2 c", QCryptographicHash::Md5).toHex());
        QCOMPARE(TelemetryService::computeErrorSignature(QStringLiteral("  boom "), QStringLiteral("ctx"), stack),
                 expected);
        QVERIFY(TelemetryService::computeErrorSignature("boom", "ctx", stack)
                != TelemetryService::computeErrorSignature("boom", "ctx", "#0 a\n#1 b\n#2 x"));
    }

    void breadcrumbsKeepTheLatestTwenty()
    {
        TestEnvironment env;
        env.clock->freeze(QDateTime(QDate(2024, 5, 1), QTime(9, 30, 0, 125)));
        TelemetryService &t = TelemetryService::instance();
        for (int i = 1; i <= 21; ++i)
            t.leaveBreadcrumb(QStringLiteral("step %1 by jane@example.com").arg(i), QStringLiteral("room"));
        const auto crumbs = t.recentBreadcrumbs();
        QCOMPARE(crumbs.size(), 20);
        QCOMPARE(crumbs.first().message, QStringLiteral("step 2 by [REDACTED_EMAIL]"));
        QCOMPARE(crumbs.last().message, QStringLiteral("step 21 by [REDACTED_EMAIL]"));
        QCOMPARE(crumbs.last().category, QStringLiteral("room"));
    }

    void recordHasEveryFieldInOrder()
    {
        Fixture fx;
        TelemetryService &t = TelemetryService::instance();
        t.leaveBreadcrumb(QStringLiteral("agent_url_requested:fiqh"), QStringLiteral("room"));
        t.reportError(QStringLiteral("boom for jane@example.com"), QStringLiteral("#0 main\n#1 run"),
                      QStringLiteral("library_metadata"), QStringLiteral("critical"),
                      {{QStringLiteral("z"), 42}, {QStringLiteral("a"), QStringLiteral("token=abc")},
                       {QStringLiteral("none"), QVariant()}});
        QCOMPARE(fx.adds().size(), 1);
        QCOMPARE(fx.adds().first().path, QStringLiteral("client_error_logs"));
        Json expected = {
            {"error", "boom for [REDACTED_EMAIL]"},
            {"context", "library_metadata"},
            {"severity", "critical"},
            {"stackTrace", "#0 main\n#1 run"},
            {"breadcrumbs", Json::array({Json{{"message", "agent_url_requested:fiqh"},
                                              {"category", "room"},
                                              {"timestamp", "2024-05-01T09:30:00.125"}}})},
            {"extra", Json{{"z", "42"}, {"a", "token: \"[REDACTED]\""}, {"none", ""}}},
            {"userId", "uid-1"},
            {"userEmail", "j***e@example.com"},
            {"platform", ReportPlatform::name().toStdString()},
            {"deviceTimestamp", "2024-05-01T09:30:00.125"},
            {"createdAt", CloudDocuments::serverTimestamp()},
        };
        QCOMPARE(QString::fromStdString(fx.lastRecord().dump()), QString::fromStdString(expected.dump()));
#ifdef Q_OS_LINUX
        QCOMPARE(ReportPlatform::name(), QStringLiteral("linux"));
        QCOMPARE(ReportPlatform::label(), QStringLiteral("Linux"));
#endif
        // The fake stores the database's time in place of the marker.
        const QString stored = fx.env.documents->documentPaths("client_error_logs").value(0);
        QVERIFY(fx.env.documents->documents.at(stored)->at("createdAt").is_string());
    }

    void longTextsAreCutAfterRedaction()
    {
        Fixture fx;
        const QString context = QString(290, QLatin1Char('c')) + QStringLiteral(" jane@example.com");
        TelemetryService::instance().reportError(QString(3000, QLatin1Char('e')), QString(6000, QLatin1Char('s')),
                                                 context);
        const Json r = fx.lastRecord();
        QCOMPARE(text(r, "error").size(), 2000);
        QCOMPARE(text(r, "stackTrace").size(), 5000);
        QCOMPARE(text(r, "context"), (QString(290, QLatin1Char('c')) + QStringLiteral(" [REDACTED_EMAIL]")).left(300));
        QCOMPARE(text(r, "severity"), QStringLiteral("error"));
    }

    void repeatsWithinTheWindowAreDropped()
    {
        Fixture fx;
        TelemetryService &t = TelemetryService::instance();
        auto report = [&] { t.reportError(QStringLiteral("same"), QStringLiteral("#0 a"), QStringLiteral("ctx")); };
        report();
        report(); // same turn of the event loop
        QCOMPARE(fx.adds().size(), 1);
        fx.env.clock->advance(119000);
        report();
        QCOMPARE(fx.adds().size(), 1);
        t.reportError(QStringLiteral("same"), QStringLiteral("#0 a"), QStringLiteral("other ctx"));
        QCOMPARE(fx.adds().size(), 2);
        fx.env.clock->advance(2000); // 121 s after the first
        report();
        QCOMPARE(fx.adds().size(), 3);
    }

    void nothingIsRecordedWithoutCloudUser_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("web-session user only") << "web";
        QTest::newRow("anonymous cloud user") << "anonymous";
        QTest::newRow("no cloud app") << "no app";
        QTest::newRow("signed out by the account service") << "signed out";
    }
    void nothingIsRecordedWithoutCloudUser()
    {
        QFETCH(QString, situation);
        TestEnvironment env;
        if (situation != "no app")
            awaitTask(env.cloud->initializeDefault());
        if (situation == "web") {
            awaitTask(AuthService::establishVerifiedWebUser("jane@example.com"));
        } else if (situation == "anonymous") {
            env.auth->signIn("anon", "");
            env.auth->user->isAnonymous = true;
        } else if (situation == "no app") {
            env.auth->signIn("uid-1", "jane@example.com");
        } else {
            awaitTask(AuthService().signOut());
            env.auth->signIn("uid-1", "jane@example.com"); // the SDK still reports a user
        }
        TelemetryService::instance().reportError("boom", QString(), "ctx");
        QVERIFY(env.documents->calls.isEmpty());
    }

    void failedWriteIsSwallowed()
    {
        Fixture fx;
        fx.env.documents->mode = FakeCloudDocuments::Mode::Fail;
        TelemetryService::instance().reportError("boom", QString(), "ctx");
        QTest::qWait(10);
        QCOMPARE(fx.adds().size(), 1);
        QVERIFY(fx.env.documents->documents.empty());
    }

    void initLeavesOneStartBreadcrumb()
    {
        TestEnvironment env;
        TelemetryService &t = TelemetryService::instance();
        t.init();
        t.init();
        QVERIFY(t.initialized());
        QCOMPARE(t.recentBreadcrumbs().size(), 1);
        QCOMPARE(t.recentBreadcrumbs().first().message, QStringLiteral("Aplikasi dimulai (Telemetry aktif)"));
        QCOMPARE(t.recentBreadcrumbs().first().category, QStringLiteral("lifecycle"));
    }

    void toolkitCriticalMessagesAreReportedAndChained()
    {
        g_chained.clear();
        const QtMessageHandler before = qInstallMessageHandler(capturingHandler);
        {
            Fixture fx;
            TelemetryService::instance().init();
            qCritical("QPainter::begin: Paint device returned engine == 0\nsecond line");
            qWarning("only a warning");
            QCOMPARE(fx.adds().size(), 1);
            const Json r = fx.lastRecord();
            QCOMPARE(text(r, "context"), QStringLiteral("native_framework_error"));
            QCOMPARE(text(r, "severity"), QStringLiteral("error"));
            QCOMPARE(text(r, "error"), QStringLiteral("QPainter::begin: Paint device returned engine == 0\nsecond line"));
            QCOMPARE(QString::fromStdString(r.at("extra").dump()),
                     QStringLiteral("{\"library\":\"default\",\"summary\":\"QPainter::begin: Paint device returned engine == 0\"}"));
            // The handler that was there before still sees every message.
            QVERIFY(g_chained.contains(QStringLiteral("only a warning")));
            QVERIFY(g_chained.size() >= 2);
        }
        // Reset put the earlier handler back.
        g_chained.clear();
        qCritical("after reset");
        QCOMPARE(g_chained, QStringList{"after reset"});
        qInstallMessageHandler(before);
    }

    void escapedAsyncErrorsAreReportedAsCritical()
    {
        Fixture fx;
        TelemetryService::instance().init();
        zq::runDetached(failingLater());
        QTRY_COMPARE_WITH_TIMEOUT(fx.adds().size(), 1, 2000);
        const Json r = fx.lastRecord();
        QCOMPARE(text(r, "error"), QStringLiteral("lost in the background"));
        QCOMPARE(text(r, "context"), QStringLiteral("unhandled_async_error"));
        QCOMPARE(text(r, "severity"), QStringLiteral("critical"));
    }

    void asyncErrorsBeforeInitAreOnlyLogged()
    {
        Fixture fx;
        bool finished = false;
        zq::runDetached([](bool *done) -> QCoro::Task<void> {
            co_await zq::delay(1);
            *done = true;
            throw std::runtime_error("early");
        }(&finished));
        QTRY_VERIFY(finished);
        QTest::qWait(5);
        QVERIFY(fx.adds().isEmpty());
    }
};

QTEST_MAIN(TelemetryTest)
#include "telemetry_test.moc"
