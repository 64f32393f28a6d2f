/*
 * Sends diagnostic reports to a fake HTTP server and checks the requests it recorded, the
 * references that come back and the messages the button shows. A test that sends first builds a
 * Fixture, which makes the fake server the functions host, starts the cloud app and sets a
 * standing good reply. The test then scripts the replies it needs, sends through the service or
 * the UI, and counts the requests. The counts matter as much as the results, because they show
 * when a remembered reference spared a request. The UI tests each install their own messenger
 * before they submit, since it captures local variables by reference.
 */
#include "core/build_config.h"
#include "core/http_client.h"
#include "core/loc.h"
#include "core/report_platform.h"
#include "coro_test.h"
#include "fake_http_server.h"
#include "services/diagnostic_report_service.h"
#include "services/diagnostic_report_ui.h"
#include "services/telemetry_service.h"
#include "test_environment.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>

namespace {

// One fixed attempt id for all failures, so that failures made here differ only in their event id.
const QString kAttempt = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");

// The default argument is evaluated at each call, so each call without an id makes a new failure.
// To send the same failure twice, a test must keep the object and pass it again.
RoomFailure roomFailure(QString eventId = newDiagnosticId())
{
    // In the report these become stage, code, agent_id, attempt_id, event_id and reason, as the
    // exact body below shows. The last value is left out, and that body has no key for it.
    return RoomFailure{QStringLiteral("agent-url"), QStringLiteral("quota_exceeded"), QStringLiteral("fiqh_agent"),
                       kAttempt, std::move(eventId), QStringLiteral("daily_quota"), std::nullopt};
}

// One call of the messenger as the UI tests record it; the widget it was meant for is not kept.
struct Message {
    DiagnosticReportUi::MessageKind kind;
    QString text;
    int durationMs;
};

} // namespace

// Qt Test runs a slot once for each row of the _data slot of the same name, so the data-driven
// tests that send get a new Fixture, and with it a new request count, for each row.
class DiagnosticReportTest : public QObject {
    Q_OBJECT

    // The functions host is the fake server; a started cloud app.
    struct Fixture {
        // Members are made in this order and destroyed in reverse: the environment is there before
        // the server and outlives it.
        TestEnvironment env;
        FakeHttpServer server;
        Fixture()
        {
            server.serveAsFunctionsHost();
            awaitTask(env.cloud->initializeDefault());
            // The standing answer, good for any number of requests until it is set again. A reply
            // that a test queues is served ahead of it.
            server.setReply("POST", "/submitDiagnosticReport", ScriptedReply::json(200, "{\"ref\":\"ZQ-1A2B3C\"}"));
        }
        // Waits for the report to end and returns its reference, or nullopt if there is none. When
        // a failure is given, its own code and stage go into the report in place of the ones
        // passed here.
        std::optional<QString> send(const QString &code, std::optional<RoomFailure> failure = std::nullopt,
                                    DiagnosticFlags flags = {}, std::optional<QString> page = std::nullopt,
                                    const QString &stage = QStringLiteral("login-webview"))
        {
            return awaitTask(DiagnosticReportService::send(code, std::move(failure), std::move(flags),
                                                           std::move(page), stage));
        }
    };

    // The start of an expected body, up to and including a comma, so the caller must go on with
    // the next key. Bodies are compared as bytes: the order of keys and the absence of spaces are
    // part of the check. The platform is asked for at run time, so the test does not depend on
    // where it runs.
    static QByteArray common(const QString &stage, const QString &code)
    {
        return QStringLiteral("{\"platform\":\"%1\",\"stage\":\"%2\",\"code\":\"%3\",\"category\":\"webview\","
                              "\"appVersion\":\"unknown\",\"buildNumber\":\"unknown\",\"edition\":\"standard\","
                              "\"schema_version\":2,")
            .arg(ReportPlatform::label(), stage, code)
            .toUtf8();
    }

private slots:
    // Covers a report with everything in it: user, failure, flags, page and breadcrumbs.
    void roomFailureReportIsExact()
    {
        Fixture fx;
        fx.env.auth->signIn(QStringLiteral("uid-1"), QStringLiteral("jane@example.com"));
        fx.env.auth->token = QStringLiteral("tok-123");
        // The mail address inside the message must come out as [REDACTED_EMAIL], with the text
        // around it unchanged.
        TelemetryService::instance().leaveBreadcrumb(QStringLiteral("agent_url_failed:timeout for jane@example.com"),
                                                     QStringLiteral("room"));
        // A category with a space in it is reported as "unknown"; the message itself is kept.
        TelemetryService::instance().leaveBreadcrumb(QStringLiteral("plain"), QStringLiteral("bad category"));
        const RoomFailure failure = roomFailure();

        // Neither "ignored-code" nor "ignored-stage" may appear in the body. The flags go out in
        // the order given here, false ones included, and the page loses its query and the mail
        // address in it.
        const auto ref = fx.send(QStringLiteral("ignored-code"), failure,
                                 {{"session_ready", true}, {"google_auth_page", false},
                                  {"permission_error", false}, {"timeout", true}},
                                 QStringLiteral("https://notebooklm.google.com/notebook/abc?authuser=jane@example.com"),
                                 QStringLiteral("ignored-stage"));
        QCOMPARE(ref, std::optional<QString>(QStringLiteral("ZQ-1A2B3C")));

        QCOMPARE(fx.server.requestCount(), 1);
        const RecordedRequest req = fx.server.lastRequest();
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.target, QByteArray("/submitDiagnosticReport"));
        QCOMPARE(req.callerHeaders(),
                 (FakeHttpHeaders{{"Content-Type", "application/json"}, {"Authorization", "Bearer tok-123"}}));
        QCOMPARE(fx.env.auth->tokenCalls, QList<bool>{false}); // no forced refresh
        const QByteArray expected = common("agent-url", "quota_exceeded")
            + "\"attempt_id\":\"" + kAttempt.toUtf8() + "\",\"event_id\":\"" + failure.eventId.toUtf8()
            + "\",\"agent_id\":\"fiqh_agent\",\"reason\":\"daily_quota\","
              "\"page\":\"https://notebooklm.google.com/notebook/abc\","
              "\"flags\":{\"session_ready\":true,\"google_auth_page\":false,\"permission_error\":false,\"timeout\":true},"
              "\"breadcrumbs\":[{\"message\":\"agent_url_failed:timeout for [REDACTED_EMAIL]\",\"category\":\"room\"},"
              "{\"message\":\"plain\",\"category\":\"unknown\"}]}";
        QCOMPARE(req.body, expected);
    }

    // Without a failure the four keys attempt_id, event_id, agent_id and reason are absent, not
    // empty. The ftp page becomes "unknown", and breadcrumbs left by an earlier test must not turn
    // up in the list.
    void withoutCloudUserOnlyTheContentTypeGoes()
    {
        Fixture fx;
        QVERIFY(fx.send(QStringLiteral("google-rejected"), std::nullopt, {}, QStringLiteral("ftp://x/y")));
        const RecordedRequest req = fx.server.lastRequest();
        QCOMPARE(req.callerHeaders(), (FakeHttpHeaders{{"Content-Type", "application/json"}}));
        QCOMPARE(req.body, common("login-webview", "google-rejected")
                     + "\"page\":\"unknown\",\"flags\":{},\"breadcrumbs\":[]}");
        // A report without a failure is sent anew each time.
        QVERIFY(fx.send(QStringLiteral("google-rejected")));
        QCOMPARE(fx.server.requestCount(), 2);
    }

    void tokenTroubleSendsWithoutAuthorization_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::newRow("token read fails") << false;
        QTest::newRow("token read hangs past its limit") << true;
    }
    // A token that cannot be had costs the report only its Authorization header; the report itself
    // still goes and gets its reference.
    void tokenTroubleSendsWithoutAuthorization()
    {
        QFETCH(bool, hang);
        Fixture fx;
        // The first limit is for reading the token, the second for the reply, both in
        // milliseconds. The hanging row therefore gives up on the token after 50 ms and sends
        // without it.
        DiagnosticReportService::setLimitsForTests(50, 2000);
        fx.env.auth->signIn(QStringLiteral("uid-1"), QStringLiteral("jane@example.com"));
        // Exactly one of the two troubles is switched on in each row.
        fx.env.auth->failToken = !hang;
        fx.env.auth->hangToken = hang;
        QVERIFY(fx.send(QStringLiteral("google-rejected")));
        QVERIFY(!fx.server.lastRequest().hasHeader("Authorization"));
    }

    // A reference counts only with status 200 and a JSON object whose "ref" is text: "ZQ-" and
    // exactly six characters, none of them lower case, with nothing before or after. Other keys in
    // the object do no harm.
    void replyHandling_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("expected"); // empty: no reference
        QTest::newRow("valid") << 200 << QByteArray("{\"ref\":\"ZQ-00FF9A\",\"x\":1}") << 0 << "ZQ-00FF9A";
        QTest::newRow("lower-case digits") << 200 << QByteArray("{\"ref\":\"ZQ-00ff9a\"}") << 0 << "";
        QTest::newRow("five digits") << 200 << QByteArray("{\"ref\":\"ZQ-00FF9\"}") << 0 << "";
        QTest::newRow("seven digits") << 200 << QByteArray("{\"ref\":\"ZQ-00FF9AB\"}") << 0 << "";
        QTest::newRow("other prefix") << 200 << QByteArray("{\"ref\":\"zq-00FF9A\"}") << 0 << "";
        // The doubled backslash puts a JSON escape into the body, so the line feed is in the text
        // only after parsing. A pattern that ends in $ would still match there, which is why this
        // row is separate from the padded one.
        QTest::newRow("line feed after") << 200 << QByteArray("{\"ref\":\"ZQ-00FF9A\\n\"}") << 0 << "";
        QTest::newRow("padded") << 200 << QByteArray("{\"ref\":\" ZQ-00FF9A\"}") << 0 << "";
        QTest::newRow("ref not text") << 200 << QByteArray("{\"ref\":123456}") << 0 << "";
        QTest::newRow("no ref") << 200 << QByteArray("{\"reference\":\"ZQ-00FF9A\"}") << 0 << "";
        QTest::newRow("array") << 200 << QByteArray("[\"ZQ-00FF9A\"]") << 0 << "";
        QTest::newRow("not JSON") << 200 << QByteArray("ZQ-00FF9A") << 0 << "";
        QTest::newRow("empty body") << 200 << QByteArray() << 0 << "";
        // Another success status is refused too, even with a valid reference in the body.
        QTest::newRow("201") << 201 << QByteArray("{\"ref\":\"ZQ-00FF9A\"}") << 0 << "";
        QTest::newRow("400") << 400 << QByteArray("{\"ref\":\"ZQ-00FF9A\"}") << 0 << "";
        QTest::newRow("500") << 500 << QByteArray("{\"ref\":\"ZQ-00FF9A\"}") << 0 << "";
        // The delay of 400 ms outlasts the 150 ms limit that replyHandling sets for delayed rows.
        QTest::newRow("too slow") << 200 << QByteArray("{\"ref\":\"ZQ-00FF9A\"}") << 400 << "";
        // The reply is a small document; anything larger is not read to its end.
        const auto padded = [](qint64 size) {
            // The head is 26 bytes and the closing quote and brace are 2, so the result is exactly
            // the size asked for: for 100 bytes, 26 + 72 + 2. The two rows below depend on that to
            // land on the limit and one byte over it.
            const QByteArray head("{\"ref\":\"ZQ-00FF9A\",\"pad\":\"");
            return head + QByteArray(size - head.size() - 2, 'x') + "\"}";
        };
        // The limit is inclusive: a reply of exactly that many bytes is still accepted.
        QTest::newRow("padded to the limit") << 200 << padded(HttpClient::kServiceReplyLimit) << 0 << "ZQ-00FF9A";
        QTest::newRow("padded past the limit") << 200 << padded(HttpClient::kServiceReplyLimit + 1) << 0 << "";
    }
    void replyHandling()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QString, expected);
        Fixture fx;
        // Short only where the delay must outlast it: a megabyte read under
        // the sanitizers on a busy machine takes longer than 150 ms.
        DiagnosticReportService::setLimitsForTests(50, delayMs > 0 ? 150 : 10000);
        ScriptedReply reply = ScriptedReply::json(status, body);
        reply.delayMs = delayMs;
        // Answers the first send only; a second request gets the Fixture's standing good reply.
        fx.server.enqueueReply(reply);
        const RoomFailure failure = roomFailure();
        const auto ref = fx.send(QStringLiteral("x"), failure);
        // No reference turns into a null string here, which compares equal to the empty text in
        // the row.
        QCOMPARE(ref.value_or(QString()), expected);
        QCOMPARE(fx.server.requestCount(), 1);
        // Only an accepted reference is remembered; otherwise the next press sends again.
        fx.send(QStringLiteral("x"), failure);
        // The same failure was sent twice. The "valid" row stays at 1 request because the
        // reference was remembered, the "400" row reaches 2.
        QCOMPARE(fx.server.requestCount(), expected.isEmpty() ? 2 : 1);
    }

    // A 307 asks the client to repeat the POST with its body elsewhere, so following it would pass
    // the report on to another address.
    void redirectIsNotAccepted()
    {
        Fixture fx;
        fx.server.enqueueReply(ScriptedReply::redirect(307, "/submitDiagnosticReport2"));
        fx.env.auth->signIn(QStringLiteral("uid-1"), QStringLiteral("jane@example.com"));
        QVERIFY(!fx.send(QStringLiteral("x")));
        // Gives a wrongly followed redirect time to reach the server before the requests are
        // counted.
        QTest::qWait(30);
        QCOMPARE(fx.server.requestCount(), 1);
    }

    void unsetFunctionsHostGivesNone()
    {
        Fixture fx;
        // The address is emptied after the Fixture has made its server the functions host; the
        // other way round, the Fixture would set it again.
        BuildConfig c = BuildConfig::instance();
        c.functionsBase = QUrl();
        BuildConfig::set(c);
        QVERIFY(!fx.send(QStringLiteral("x")));
        QCOMPARE(fx.server.requestCount(), 0);
    }

    // Covers the size of the memory, 100 failures, and that the oldest one leaves first.
    void referencesAreRememberedPerFailure()
    {
        Fixture fx;
        const RoomFailure first = roomFailure();
        const RoomFailure second = roomFailure();
        QCOMPARE(fx.send("x", first), std::optional<QString>("ZQ-1A2B3C"));
        // From here on a fetched reference differs from a remembered one, so the text alone tells
        // which of the two was returned.
        fx.server.setReply("POST", "/submitDiagnosticReport", ScriptedReply::json(200, "{\"ref\":\"ZQ-777777\"}"));
        QCOMPARE(fx.send("x", first), std::optional<QString>("ZQ-1A2B3C"));
        QCOMPARE(fx.server.requestCount(), 1);

        // 100 more failures push the first one out, and only it.
        QCOMPARE(fx.send("x", second), std::optional<QString>("ZQ-777777"));
        // A task starts running when it is made, so these 99 reports are under way together before
        // the first is awaited. With "second" they make the 100 failures that displace "first".
        std::vector<QCoro::Task<std::optional<QString>>> more;
        for (int i = 0; i < 99; ++i)
            more.push_back(DiagnosticReportService::send("x", roomFailure(), {}, std::nullopt, "room-load"));
        for (auto &task : more)
            QVERIFY(awaitTask(std::move(task)));
        // One request for "first", one for "second" and 99 for the rest.
        QCOMPARE(fx.server.requestCount(), 101);
        QCOMPARE(fx.send("x", second), std::optional<QString>("ZQ-777777"));
        QCOMPARE(fx.server.requestCount(), 101);
        // The forgotten failure is sent anew and so gets the reference the server gives now, not
        // its earlier one.
        QCOMPARE(fx.send("x", first), std::optional<QString>("ZQ-777777"));
        QCOMPARE(fx.server.requestCount(), 102);
    }

    // Only http and https addresses are kept, without query and fragment. A path segment that
    // holds a mail address, or a word such as token, password or sid followed by = or :, is
    // replaced as a whole; the segments around it stay.
    void safePage_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("query dropped") << "https://notebooklm.google.com/notebook/abc-123?authuser=1#top"
                                       << "https://notebooklm.google.com/notebook/abc-123";
        QTest::newRow("token segment") << "https://h.example/a/token=xyz/b" << "https://h.example/a/REDACTED/b";
        QTest::newRow("Password colon") << "https://h.example/Password:1" << "https://h.example/REDACTED";
        QTest::newRow("sid") << "https://h.example/x/sid=1" << "https://h.example/x/REDACTED";
        QTest::newRow("word without sign kept") << "https://h.example/tokens" << "https://h.example/tokens";
        QTest::newRow("at sign") << "https://h.example/u/jane@example.com/x" << "https://h.example/u/REDACTED/x";
        // The segment has to be checked in decoded form, or %40 would hide the at sign.
        QTest::newRow("encoded at sign") << "https://h.example/u/jane%40example.com" << "https://h.example/u/REDACTED";
        // Decoding for the check must not leak into the result: the space is still %20 and the
        // parentheses are still plain.
        QTest::newRow("re-encoded") << "https://h.example/a%20b/c(d)" << "https://h.example/a%20b/c(d)";
        QTest::newRow("port kept") << "https://h.example:8443/x" << "https://h.example:8443/x";
        QTest::newRow("default port dropped") << "https://h.example:443/x" << "https://h.example/x";
        QTest::newRow("http port 80 dropped") << "http://h.example:80/x" << "http://h.example/x";
        QTest::newRow("ipv6") << "http://[::1]:8080/x" << "http://[::1]:8080/x";
        QTest::newRow("no path") << "https://h.example" << "https://h.example";
        QTest::newRow("root") << "https://h.example/" << "https://h.example/";
        QTest::newRow("trailing slash") << "https://h.example/a/" << "https://h.example/a/";
        QTest::newRow("upper-case scheme") << "HTTPS://H.example/A" << "https://h.example/A";
        QTest::newRow("other scheme") << "chrome-error://chromewebdata/" << "unknown";
        QTest::newRow("file") << "file:///etc/passwd" << "unknown";
        QTest::newRow("no scheme") << "notebooklm.google.com/x" << "unknown";
        QTest::newRow("empty") << "" << "unknown";
        // The bracket of the IPv6 host is never closed, so the address does not parse.
        QTest::newRow("broken") << "http://[::1/x" << "unknown";
    }
    void safePage()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(DiagnosticReportService::safePage(address), expected);
    }

    void safePageOfNothing() { QCOMPARE(DiagnosticReportService::safePage(std::nullopt), QStringLiteral("unknown")); }

    void buttonShowsSendingThenReferenceAndCopiesIt()
    {
        Fixture fx;
        QList<Message> messages;
        // The lambda writes into the local list above, so the list has to outlive the awaited
        // submission.
        DiagnosticReportUi::setMessenger([&](QWidget *, DiagnosticReportUi::MessageKind k, const QString &t, int d) {
            messages << Message{k, t, d};
        });
        QWidget view;
        awaitTask(DiagnosticReportUi::submitDiagnosticFromUi(&view, "google-rejected", std::nullopt, "login-webview"));
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].kind, DiagnosticReportUi::MessageKind::info);
        QCOMPARE(messages[0].text, Loc::tr("reportSending"));
        QCOMPARE(messages[1].kind, DiagnosticReportUi::MessageKind::success);
        QCOMPARE(messages[1].text, Loc::tr("reportSent", {"ZQ-1A2B3C"}));
        QCOMPARE(messages[1].durationMs, DiagnosticReportUi::kSuccessMessageMs);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ZQ-1A2B3C"));
        QVERIFY(!DiagnosticReportUi::reportInFlight());
    }

    // The "sending" message still comes first; the failure replaces only the second one.
    void buttonShowsFailure()
    {
        Fixture fx;
        fx.server.enqueueReply(ScriptedReply::json(500, "{}"));
        QList<Message> messages;
        DiagnosticReportUi::setMessenger([&](QWidget *, DiagnosticReportUi::MessageKind k, const QString &t, int d) {
            messages << Message{k, t, d};
        });
        QWidget view;
        awaitTask(DiagnosticReportUi::submitDiagnosticFromUi(&view, "google-rejected", std::nullopt, "login-webview"));
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1].kind, DiagnosticReportUi::MessageKind::error);
        QCOMPARE(messages[1].text, Loc::tr("reportFailed"));
        QVERIFY(!DiagnosticReportUi::reportInFlight());
    }

    // The delayed reply keeps the first report open while the second is tried.
    void onlyOneReportAtATime()
    {
        Fixture fx;
        ScriptedReply slow = ScriptedReply::json(200, "{\"ref\":\"ZQ-ABCDEF\"}");
        slow.delayMs = 100;
        fx.server.enqueueReply(slow);
        int messages = 0;
        DiagnosticReportUi::setMessenger([&](QWidget *, DiagnosticReportUi::MessageKind, const QString &, int) {
            ++messages;
        });
        QWidget view;
        // Runs at once up to its first wait, which is why the report already counts as in flight
        // on the next line, before anything is awaited.
        auto first = DiagnosticReportUi::submitDiagnosticFromUi(&view, "a", std::nullopt, "login-webview");
        QVERIFY(DiagnosticReportUi::reportInFlight());
        awaitTask(DiagnosticReportUi::submitDiagnosticFromUi(&view, "b", std::nullopt, "login-webview"));
        awaitTask(std::move(first));
        QCOMPARE(fx.server.requestCount(), 1);
        // Both messages belong to the first report, "sending" and its result; the second attempt
        // ends without a request and without a message.
        QCOMPARE(messages, 2);
        QVERIFY(!DiagnosticReportUi::reportInFlight());
    }

    void closedViewGetsNoMoreMessages()
    {
        Fixture fx;
        ScriptedReply slow = ScriptedReply::json(200, "{\"ref\":\"ZQ-ABCDEF\"}");
        slow.delayMs = 100;
        fx.server.enqueueReply(slow);
        // A known text, so that a reference copied after the view has closed would show.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        int messages = 0;
        DiagnosticReportUi::setMessenger([&](QWidget *, DiagnosticReportUi::MessageKind, const QString &, int) {
            ++messages;
        });
        // On the heap, so that it can be destroyed while its report is still waiting for the
        // reply.
        auto *view = new QWidget;
        auto task = DiagnosticReportUi::submitDiagnosticFromUi(view, "a", std::nullopt, "login-webview");
        delete view;
        awaitTask(std::move(task));
        // Only the "sending" message, shown before the view was deleted. The report still runs to
        // its end and clears the in-flight mark; otherwise no later report could start.
        QCOMPARE(messages, 1);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(!DiagnosticReportUi::reportInFlight());
    }
};

// In a build with Qt Widgets this main creates a QApplication, which the widgets and the clipboard
// used above need.
QTEST_MAIN(DiagnosticReportTest)
#include "diagnostic_report_test.moc"
