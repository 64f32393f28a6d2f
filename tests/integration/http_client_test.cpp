#include "base/async.h"
#include "core/http_client.h"
#include "coro_test.h"
#include "fake_http_server.h"
#include "test_environment.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

class HttpClientTest : public QObject {
    Q_OBJECT

private slots:
    void postSendsExactlyWhatWasGiven()
    {
        TestEnvironment env;
        FakeHttpServer server;
        server.enqueueReply(ScriptedReply::json(200, R"({"ok":true})"));

        const HttpResponse r = awaitTask(HttpClient::post(
            server.url("/api/getAgentUrl"), R"({"b":1,"a":2})",
            {{"Content-Type", "application/json"}, {"Authorization", "Bearer abc"}}, 2000));

        QVERIFY(r.ok());
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray(R"({"ok":true})"));
        QCOMPARE(r.header("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(server.requestCount(), 1);
        const RecordedRequest req = server.lastRequest();
        QCOMPARE(req.method, QByteArray("POST"));
        QCOMPARE(req.target, QByteArray("/api/getAgentUrl"));
        QCOMPARE(req.callerHeaders(),
                 (FakeHttpHeaders{{"Content-Type", "application/json"}, {"Authorization", "Bearer abc"}}));
        QCOMPARE(req.body, QByteArray(R"({"b":1,"a":2})"));
        QVERIFY(!req.hasHeader("Cookie"));
    }

    void getCarriesQueryAndNoBody()
    {
        TestEnvironment env;
        FakeHttpServer server;
        server.setReply("GET", "/api/v1/config/agents", ScriptedReply::json(200, "[]"));
        const HttpResponse r =
            awaitTask(HttpClient::get(server.url("/api/v1/config/agents?x=1"), {{"Accept", "application/json"}}, 2000));
        QVERIFY(r.ok());
        const RecordedRequest req = server.lastRequest();
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.path(), QByteArray("/api/v1/config/agents"));
        QCOMPARE(req.query(), QByteArray("x=1"));
        QCOMPARE(req.header("Accept"), QByteArray("application/json"));
        QVERIFY(req.body.isEmpty());
    }

    void statusesAreReported_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("204") << 204 << true;
        QTest::newRow("400") << 400 << false;
        QTest::newRow("401") << 401 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("503") << 503 << false;
    }
    void statusesAreReported()
    {
        QFETCH(int, status);
        QFETCH(bool, ok);
        TestEnvironment env;
        FakeHttpServer server;
        server.enqueueReply(ScriptedReply::text(status, status == 204 ? "" : "payload"));
        const HttpResponse r = awaitTask(HttpClient::get(server.url("/s"), {}, 2000));
        QCOMPARE(r.error, HttpResponse::Error::None);
        QCOMPARE(r.status, status);
        QCOMPARE(r.ok(), ok);
        if (status != 204)
            QCOMPARE(r.body, QByteArray("payload"));
    }

    void redirectIsAFailureAndNotFollowed_data()
    {
        QTest::addColumn<int>("status");
        for (int s : {301, 302, 303, 307, 308})
            QTest::newRow(qPrintable(QString::number(s))) << s;
    }
    void redirectIsAFailureAndNotFollowed()
    {
        QFETCH(int, status);
        TestEnvironment env;
        FakeHttpServer server;
        server.enqueueReply("POST", "/submit", ScriptedReply::redirect(status, "/elsewhere"));
        server.setReply("POST", "/elsewhere", ScriptedReply::json(200, "{}"));
        server.setReply("GET", "/elsewhere", ScriptedReply::json(200, "{}"));

        const HttpResponse r = awaitTask(
            HttpClient::post(server.url("/submit"), "{}", {{"Content-Type", "application/json"},
                                                           {"Authorization", "Bearer secret-token"}}, 2000));
        QCOMPARE(r.error, HttpResponse::Error::Redirect);
        QCOMPARE(r.status, status);
        QVERIFY(!r.ok());
        QCOMPARE(r.location, server.url("/elsewhere"));
        QTest::qWait(50);
        // The bearer token went to the first address only.
        QCOMPARE(server.requestCount(), 1);
        QVERIFY(server.requestsTo("/elsewhere").isEmpty());
    }

    void deadlineCoversTheWholeExchange()
    {
        TestEnvironment env;
        FakeHttpServer server;
        // A reply that keeps trickling: no pause long enough for an inactivity
        // limit, yet far longer than the deadline in all.
        ScriptedReply slow = ScriptedReply::text(200, QByteArray(100, 'x'));
        slow.chunkSize = 1;
        slow.chunkIntervalMs = 20;
        server.enqueueReply(slow);

        QElapsedTimer t;
        t.start();
        const HttpResponse r = awaitTask(HttpClient::get(server.url("/slow"), {}, 300));
        QCOMPARE(r.error, HttpResponse::Error::Timeout);
        QVERIFY(!r.ok());
        QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
        QVERIFY(t.elapsed() >= 250);
    }

    void repliesPastTheLimitAreStoppedAndFail_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("declared"); // Content-Length sent
        QTest::addColumn<bool>("accepted");
        const qint64 mib = HttpClient::kServiceReplyLimit;
        QTest::newRow("declared past the limit") << mib << int(8 * mib) << true << false;
        QTest::newRow("undeclared, growing past the limit") << mib << int(8 * mib) << false << false;
        QTest::newRow("one byte past the limit") << mib << int(mib + 1) << false << false;
        QTest::newRow("exactly the limit") << mib << int(mib) << true << true;
        QTest::newRow("exactly the limit, undeclared") << mib << int(mib) << false << true;
        QTest::newRow("no limit asked for") << qint64(0) << int(8 * mib) << true << true;
    }
    void repliesPastTheLimitAreStoppedAndFail()
    {
        QFETCH(qint64, limit);
        QFETCH(int, size);
        QFETCH(bool, declared);
        QFETCH(bool, accepted);
        TestEnvironment env;
        FakeHttpServer server;
        // Sent in pieces over a few seconds: a reply stopped well past its
        // limit ends long before the whole was sent, also on a busy machine.
        const bool stoppedEarly = !accepted && size > 2 * limit;
        ScriptedReply big = ScriptedReply::json(200, QByteArray(size, ' '));
        big.omitContentLength = !declared;
        big.chunkSize = 128 * 1024;
        big.chunkIntervalMs = int((stoppedEarly ? 8000 : 2000) / (size / big.chunkSize));
        server.enqueueReply(big);

        QElapsedTimer t;
        t.start();
        const HttpResponse r = awaitTask(HttpClient::get(server.url("/big"), {}, 20000, limit), 25000);
        if (accepted) {
            QCOMPARE(r.error, HttpResponse::Error::None);
            QCOMPARE(r.body.size(), size);
            return;
        }
        QCOMPARE(r.error, HttpResponse::Error::TooLarge);
        QVERIFY(!r.ok());
        QVERIFY(r.body.isEmpty());
        if (stoppedEarly)
            QVERIFY2(t.elapsed() < 4000, qPrintable(QString::number(t.elapsed())));
    }

    void silentServerTimesOut()
    {
        TestEnvironment env;
        FakeHttpServer server;
        ScriptedReply hang;
        hang.hang = true;
        server.enqueueReply(hang);
        const HttpResponse r = awaitTask(HttpClient::get(server.url("/hang"), {}, 150));
        QCOMPARE(r.error, HttpResponse::Error::Timeout);
        QCOMPARE(server.requestCount(), 1);
    }

    void quittingEndsARequestInFlight()
    {
        TestEnvironment env;
        FakeHttpServer server;
        ScriptedReply hang;
        hang.hang = true;
        server.enqueueReply(hang);
        auto response = std::make_shared<std::optional<HttpResponse>>();
        auto task = HttpClient::get(server.url("/hang"), {}, 600000);
        task.then([response](HttpResponse r) { *response = std::move(r); });
        QTRY_COMPARE(server.requestCount(), 1);
        zq::endAllWaits(); // what quitting does
        QTRY_VERIFY_WITH_TIMEOUT(response->has_value(), 2000);
        QCOMPARE((*response)->error, HttpResponse::Error::Network);
    }

    void delayedReplyWithinDeadlineArrives()
    {
        TestEnvironment env;
        FakeHttpServer server;
        ScriptedReply late = ScriptedReply::json(200, "{}");
        late.delayMs = 100;
        server.enqueueReply(late);
        const HttpResponse r = awaitTask(HttpClient::get(server.url("/late"), {}, 2000));
        QVERIFY(r.ok());
    }

    void refusedAddressesAreNeverContacted_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("plain http to a public host") << "http://example.com/x";
        QTest::newRow("https on another port") << "https://example.com:8443/x";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/x";
        QTest::newRow("user info") << "https://user:pw@example.com/x";
        QTest::newRow("empty") << "";
    }
    void refusedAddressesAreNeverContacted()
    {
        QFETCH(QString, url);
        TestEnvironment env;
        const HttpResponse r = awaitTask(HttpClient::get(QUrl(url), {}, 1000));
        QCOMPARE(r.error, HttpResponse::Error::InvalidUrl);
        QVERIFY(!r.ok());
    }

    void closedPortIsANetworkError()
    {
        TestEnvironment env;
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        const HttpResponse r =
            awaitTask(HttpClient::get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), {}, 2000));
        QCOMPARE(r.error, HttpResponse::Error::Network);
        QCOMPARE(r.status, 0);
    }

    void endpointJoinsBaseAndPath_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare host") << "https://fn.example" << "/reportAuthFailure"
                                   << "https://fn.example/reportAuthFailure";
        QTest::newRow("base path") << "https://fn.example/v1/" << "/x" << "https://fn.example/v1/x";
        QTest::newRow("loopback") << "http://127.0.0.1:8080" << "x" << "http://127.0.0.1:8080/x";
        QTest::newRow("plain http refused") << "http://fn.example" << "/x" << "";
        QTest::newRow("unset") << "" << "/x" << "";
    }
    void endpointJoinsBaseAndPath()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(HttpClient::endpoint(QUrl(base), path).toString(), expected);
    }

    void formBodyEncodesInOrder()
    {
        QCOMPARE(HttpClient::formBody({{"b", "x y"}, {"a", "1:2&3=4"}, {"c", "ü"}}),
                 QByteArray("b=x%20y&a=1%3A2%263%3D4&c=%C3%BC"));
    }
};

QTEST_MAIN(HttpClientTest)
#include "http_client_test.moc"
