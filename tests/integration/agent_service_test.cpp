#include "test_paths.h"
#include "core/local_clock.h"
#include "coro_test.h"
#include "fake_http_server.h"
#include "platform/native_services.h"
#include "services/agent_access_exception.h"
#include "services/agent_service.h"
#include "services/agent_session_manager.h"
#include "services/auth_service.h"
#include "services/canonical_notebook_catalog.h"
#include "services/persistent_google_session.h"
#include "test_environment.h"
#include "test_hosts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

const QString kUuid = QStringLiteral("3f2c9a10-7b4e-4d21-9c3a-5e6f7a8b9c0d");
const QString kOtherUuid = QStringLiteral("aa11bb22-cc33-4d44-8e55-ff6677889900");

QString notebookUrl(const QString &uuid, const QString &host = QString::fromLatin1(TestHosts::notebook))
{
    return QStringLiteral("https://") + host + QStringLiteral("/notebook/") + uuid;
}

QByteArray urlReply(const QString &url) { return QStringLiteral("{\"result\":{\"url\":\"%1\"}}").arg(url).toUtf8(); }

// What getAgentUrl ended with: an address, or the error's code and reason.
struct UrlResult {
    QString url;
    QString code;
    QString message;
    QString reason;
};

QCoro::Task<UrlResult> capture(QCoro::Task<QString> task)
{
    // No co_await inside a braced initializer: GCC 12 destroys its temporaries twice.
    UrlResult result;
    try {
        result.url = co_await std::move(task);
    } catch (const AgentAccessException &e) {
        result.code = e.code();
        result.message = e.message();
        result.reason = e.reason().value_or(QString());
    } catch (...) {
        result.code = QStringLiteral("not-an-agent-access-exception");
    }
    co_return result;
}

// A reply whose record nests 100,000 arrays deep.
QString deepDocument()
{
    QFile file(TestPaths::fixture(QStringLiteral("json/deep_nesting.json")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QSet<QString> activeIds(const QList<AgentModel> &agents)
{
    QSet<QString> ids;
    for (const AgentModel &a : agents) {
        if (a.status == QLatin1String(AgentModel::kActive))
            ids.insert(a.agentId);
    }
    return ids;
}

QSet<QString> allIds()
{
    QSet<QString> ids;
    for (const AgentModel &a : AgentModel::defaultAgents())
        ids.insert(a.agentId);
    return ids;
}

} // namespace

class AgentServiceTest : public QObject {
    Q_OBJECT

    // The maker's API host is the fake server; short limits.
    struct Fixture {
        TestEnvironment env;
        FakeHttpServer server;
        UserModel jane{QStringLiteral("uid-1"), QStringLiteral("Jane"), QStringLiteral(" Jane@Example.com "), {}};

        Fixture()
        {
            server.serveAsApiHost();
            AgentService::Timings t;
            t.availabilityWaitMs = 1500;
            t.availabilityRequestMs = 1500;
            t.agentUrlRequestMs = 1500;
            t.tokenLimitMs = 500;
            AgentService::setTimingsForTests(t);
        }

        void signInCloud()
        {
            awaitTask(env.cloud->initializeDefault());
            env.auth->signIn(QStringLiteral("uid-1"), QStringLiteral("jane@example.com"));
            env.auth->token = QStringLiteral("tok-1");
        }

        QList<AgentModel> agents(bool force = false) { return awaitTask(AgentService().getAgents(force)); }

        UrlResult url(const QString &agentId, bool force = false, AgentService::UrlUpdated onUpdated = {},
                      std::optional<UserModel> user = std::nullopt, bool withUser = true)
        {
            if (withUser && !user)
                user = jane;
            return awaitTask(capture(AgentService().getAgentUrl(agentId, user, force, std::move(onUpdated))));
        }

        QString cacheKey(const QString &agentId) const
        {
            return QStringLiteral("zq_assigned_notebook_v1_jane@example.com|") + AgentService::canonicalCacheScope(agentId);
        }
    };

private slots:
    // ---- availability -------------------------------------------------

    void everyAssistantIsActiveBeforeAnyFetch()
    {
        TestEnvironment env;
        const QList<AgentModel> agents = AgentService::getActiveAgentsSync();
        QCOMPARE(agents.size(), 18);
        QCOMPARE(activeIds(agents), allIds());
        // The default set names every assistant and sub-assistant of the tables.
        QSet<QString> tableIds = allIds();
        for (const AgentModel &a : AgentModel::defaultAgents())
            for (const SubAgentModel &s : a.subAgents.value_or(QList<SubAgentModel>{}))
                tableIds.insert(s.id);
        QCOMPARE(AgentService::defaultActiveAgentIds(), tableIds);
    }

    void appliedReplyKeepsOnlyStringIds()
    {
        Fixture fx;
        fx.server.setReply("GET", "/api/v1/config/agents",
                           ScriptedReply::json(200, R"({"active_agent_ids": ["hadits", 7, null]})"));
        QSignalSpy revisions(&AgentService::availabilityRevision(), &ChangeNotifier::changed);

        const QList<AgentModel> agents = fx.agents();

        QCOMPARE(activeIds(agents), QSet<QString>{QStringLiteral("hadits")});
        QCOMPARE(int(std::count_if(agents.cbegin(), agents.cend(),
                                   [](const AgentModel &a) { return a.status == QLatin1String("coming_soon"); })),
                 17);
        QCOMPARE(activeIds(AgentService::getActiveAgentsSync()), QSet<QString>{QStringLiteral("hadits")});
        QCOMPARE(revisions.count(), 1);
        QCOMPARE(AgentService::availabilityRevision().value(), 1);

        const RecordedRequest r = fx.server.lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.target, QByteArray("/api/v1/config/agents"));
        QCOMPARE(r.callerHeaders(), FakeHttpHeaders({{"Accept", "application/json"}}));
        // Rows keep everything else of the table.
        const AgentModel hadits = agents.at(6);
        QCOMPARE(hadits.agentId, QStringLiteral("hadits"));
        QCOMPARE(hadits.referenceBooks->size(), 2);
    }

    void flagshipAndShafiiRowsFollowTheirMainId()
    {
        Fixture fx;
        fx.server.setReply("GET", "/api/v1/config/agents",
                           ScriptedReply::json(200, R"({"active_agent_ids": ["fiqh_vavezedaze", "tafsir"]})"));
        const QList<AgentModel> agents = fx.agents();
        QCOMPARE(activeIds(agents), (QSet<QString>{QStringLiteral("fiqh_vavezedaze"), QStringLiteral("tafsir")}));
        // A sub-assistant's tab record stays active whatever the set says.
        const AgentModel flagship = agents.first();
        QCOMPARE(flagship.forSubAgent(flagship.subAgents->at(1)).status, QStringLiteral("active"));
    }

    void unusableReplyFallsBackToTheCloudDocument_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty list") << 200 << QByteArray(R"({"active_agent_ids": []})");
        QTest::newRow("server error") << 500 << QByteArray(R"({"active_agent_ids": ["hadits"]})");
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        QTest::newRow("not an array") << 200 << QByteArray(R"({"active_agent_ids": "hadits"})");
        QTest::newRow("a json array") << 200 << QByteArray(R"(["hadits"])");
    }

    void unusableReplyFallsBackToTheCloudDocument()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture fx;
        awaitTask(fx.env.cloud->initializeDefault());
        fx.server.setReply("GET", "/api/v1/config/agents", ScriptedReply::json(status, body));
        fx.env.documents->put(QStringLiteral("app_config/agents"),
                              DocumentData::parse(R"({"active_agent_ids": ["tafsir", "aqidah", 3]})"));

        QCOMPARE(activeIds(fx.agents()), (QSet<QString>{QStringLiteral("tafsir"), QStringLiteral("aqidah")}));
        QCOMPARE(fx.env.documents->callsOf(QStringLiteral("get")).size(), 1);
        QCOMPARE(AgentService::availabilityRevision().value(), 1);
    }

    void nothingUsableChangesNothingAndTheNextCallFetchesAgain()
    {
        Fixture fx;
        awaitTask(fx.env.cloud->initializeDefault());
        fx.server.setReply("GET", "/api/v1/config/agents", ScriptedReply::json(200, R"({"active_agent_ids": []})"));
        fx.env.documents->put(QStringLiteral("app_config/agents"), DocumentData::parse(R"({"active_agent_ids": []})"));

        QCOMPARE(activeIds(fx.agents()), allIds());
        QCOMPARE(activeIds(fx.agents()), allIds());
        QCOMPARE(fx.server.requestCount(), 2);
        QVERIFY(!AgentService::activeAgentIds());
        QCOMPARE(AgentService::availabilityRevision().value(), 0);
    }

    void anAppliedSetIsReusedForAMinuteUnlessForced()
    {
        Fixture fx;
        fx.env.clock->freeze();
        fx.server.setReply("GET", "/api/v1/config/agents", ScriptedReply::json(200, R"({"active_agent_ids": ["hadits"]})"));

        fx.agents();
        fx.env.clock->advance(59 * 1000);
        fx.agents();
        QCOMPARE(fx.server.requestCount(), 1);

        fx.env.clock->advance(1000);
        fx.agents();
        QCOMPARE(fx.server.requestCount(), 2);

        fx.agents(true);
        fx.agents(true);
        QCOMPARE(fx.server.requestCount(), 4);
    }

    void aLateReplyIsAppliedAfterTheWaitEnded()
    {
        Fixture fx;
        AgentService::Timings t;
        t.availabilityWaitMs = 100;
        t.availabilityRequestMs = 3000;
        AgentService::setTimingsForTests(t);
        ScriptedReply slow = ScriptedReply::json(200, R"({"active_agent_ids": ["hadits"]})");
        slow.delayMs = 400;
        fx.server.setReply("GET", "/api/v1/config/agents", slow);

        // The wait ends first: the set in force comes back.
        QCOMPARE(activeIds(fx.agents()), allIds());
        QCOMPARE(AgentService::availabilityRevision().value(), 0);
        QTRY_COMPARE(AgentService::availabilityRevision().value(), 1);
        QCOMPARE(activeIds(AgentService::getActiveAgentsSync()), QSet<QString>{QStringLiteral("hadits")});
    }

    void theFirstAppliedSetRaisesTheRevisionOnceEvenWhenItEqualsTheDefault()
    {
        Fixture fx;
        nlohmann::json ids = nlohmann::json::array();
        for (const QString &id : AgentService::defaultActiveAgentIds())
            ids.push_back(id.toStdString());
        fx.server.setReply("GET", "/api/v1/config/agents",
                           ScriptedReply::json(200, QByteArray::fromStdString(
                                                        nlohmann::json{{"active_agent_ids", ids}}.dump())));
        fx.agents();
        QCOMPARE(AgentService::availabilityRevision().value(), 1);
        fx.agents(true);
        QCOMPARE(fx.server.requestCount(), 2);
        QCOMPARE(AgentService::availabilityRevision().value(), 1);
    }

    void aRefreshThatFinishesAfterANewerOneWasAppliedIsDropped()
    {
        Fixture fx;
        AgentService::Timings t;
        t.availabilityWaitMs = 50;
        t.availabilityRequestMs = 3000;
        AgentService::setTimingsForTests(t);
        ScriptedReply older = ScriptedReply::json(200, R"({"active_agent_ids": ["hadits"]})");
        older.delayMs = 500;
        fx.server.enqueueReply("GET", "/api/v1/config/agents", older);
        fx.server.enqueueReply("GET", "/api/v1/config/agents",
                               ScriptedReply::json(200, R"({"active_agent_ids": ["tafsir"]})"));

        fx.agents(true);
        QVERIFY(fx.server.waitForRequests(1));
        fx.agents(true);
        QTRY_COMPARE(AgentService::availabilityRevision().value(), 1);
        QCOMPARE(activeIds(AgentService::getActiveAgentsSync()), QSet<QString>{QStringLiteral("tafsir")});
        // The older reply arrives later and changes nothing.
        QTest::qWait(700);
        QCOMPARE(activeIds(AgentService::getActiveAgentsSync()), QSet<QString>{QStringLiteral("tafsir")});
        QCOMPARE(AgentService::availabilityRevision().value(), 1);
    }

    // ---- notebook addresses -------------------------------------------

    void theRequestIsExact()
    {
        Fixture fx;
        fx.signInCloud();
        fx.server.setReply("POST", "/api/getAgentUrl", ScriptedReply::json(200, urlReply(notebookUrl(kUuid))));

        QCOMPARE(fx.url(QStringLiteral("Custom_Agent"), true).url, notebookUrl(kUuid));

        QCOMPARE(fx.server.requestCount(), 1);
        const RecordedRequest r = fx.server.lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, QByteArray("/api/getAgentUrl"));
        QCOMPARE(r.callerHeaders(), FakeHttpHeaders({{"Content-Type", "application/json"},
                                                     {"Accept", "application/json"},
                                                     {"Authorization", "Bearer tok-1"}}));
        QCOMPARE(r.header("User-Agent"), QByteArray("Zarqelin-App/1.0"));
        QCOMPARE(r.body, QByteArray(R"({"data":{"agentId":"Custom_Agent","email":"jane@example.com","forceRefresh":true}})"));
    }

    void replyHandling_data()
    {
        QTest::addColumn<QString>("agentId");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QStringList>("bodies");
        QTest::addColumn<QString>("refreshedToken");
        QTest::addColumn<QString>("expected"); // an address, or "!code|reason"
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("cached");

        const QString valid = notebookUrl(kUuid);
        const QString unknown = QStringLiteral("unlisted_agent");
        const QString hadits = QStringLiteral("hadits");
        const QString haditsBuiltIn = *CanonicalNotebookCatalog::getUrl(hadits);
        const QString invalid = QStringLiteral("!invalid-response|");

        QTest::newRow("200 in result, unknown assistant")
            << unknown << QList<int>{200} << QStringList{QString::fromUtf8(urlReply(valid))} << QString() << valid << 1
            << true;
        QTest::newRow("200 bare url on the second notebook host, rewritten")
            << unknown << QList<int>{200}
            << QStringList{QStringLiteral("{\"url\":\"%1\"}").arg(notebookUrl(kUuid.toUpper(), QString::fromLatin1(TestHosts::notebookAlt)) + QLatin1Char('/'))}
            << QString() << notebookUrl(kUuid.toUpper()) + QLatin1Char('/') << 1 << true;
        QTest::newRow("200 with authuser")
            << unknown << QList<int>{200}
            << QStringList{QString::fromUtf8(urlReply(valid + QStringLiteral("?authuser=jane@example.com")))}
            << QString() << invalid << 1 << false;
        QTest::newRow("200 with a percent sign")
            << unknown << QList<int>{200} << QStringList{QString::fromUtf8(urlReply(valid + QStringLiteral("%20")))}
            << QString() << invalid << 1 << false;
        QTest::newRow("200 with an empty query")
            << unknown << QList<int>{200} << QStringList{QString::fromUtf8(urlReply(valid + QStringLiteral("?")))}
            << QString() << invalid << 1 << false;
        QTest::newRow("200 with a short notebook id")
            << unknown << QList<int>{200} << QStringList{QString::fromUtf8(urlReply(notebookUrl(QStringLiteral("abc"))))}
            << QString() << invalid << 1 << false;
        QTest::newRow("200 on a sign-in path")
            << unknown << QList<int>{200}
            << QStringList{QString::fromUtf8(urlReply(QStringLiteral("https://%1/signin/notebook/%2").arg(QString::fromLatin1(TestHosts::notebook), kUuid)))}
            << QString() << invalid << 1 << false;
        QTest::newRow("200 on another host")
            << unknown << QList<int>{200}
            << QStringList{QString::fromUtf8(urlReply(notebookUrl(kUuid, QStringLiteral("evil.test"))))} << QString()
            << invalid << 1 << false;
        QTest::newRow("200 url not a string")
            << unknown << QList<int>{200} << QStringList{QStringLiteral(R"({"url": 7})")} << QString() << invalid << 1
            << false;
        QTest::newRow("200 invalid address, built-in masks it")
            << hadits << QList<int>{200} << QStringList{QString::fromUtf8(urlReply(valid + QStringLiteral("#x")))}
            << QString() << haditsBuiltIn << 1 << false;
        QTest::newRow("200 nested too deep") << unknown << QList<int>{200} << QStringList{deepDocument()} << QString()
                                             << invalid << 1 << false;
        QTest::newRow("403 nested too deep: no retry")
            << unknown << QList<int>{403} << QStringList{deepDocument()} << QStringLiteral("tok-2")
            << QStringLiteral("!unavailable|") << 1 << false;
        QTest::newRow("200 valid address padded past 1 MiB")
            << unknown << QList<int>{200}
            << QStringList{QStringLiteral("{\"result\":{\"url\":\"%1\"},\"pad\":\"%2\"}").arg(valid, QString(1024 * 1024, QLatin1Char('x')))}
            << QString() << QStringLiteral("!unavailable|") << 1 << false;
        QTest::newRow("202 object, provisioning beats the built-in")
            << hadits << QList<int>{202} << QStringList{QStringLiteral("{}")} << QString()
            << QStringLiteral("!failed-precondition|access_provisioning") << 1 << false;
        QTest::newRow("202 not an object")
            << unknown << QList<int>{202} << QStringList{QStringLiteral("[]")} << QString() << invalid << 1 << false;
        QTest::newRow("200 provisioning status wins over its url")
            << unknown << QList<int>{200}
            << QStringList{QStringLiteral("{\"status\":\" Provisioning \",\"url\":\"%1\"}").arg(valid)} << QString()
            << QStringLiteral("!failed-precondition|access_provisioning") << 1 << false;
        QTest::newRow("412 provisioning reason in the error")
            << unknown << QList<int>{412} << QStringList{QStringLiteral(R"({"error":{"reason":"access_provisioning"}})")}
            << QString() << QStringLiteral("!failed-precondition|access_provisioning") << 1 << false;
        QTest::newRow("429") << unknown << QList<int>{429} << QStringList{QStringLiteral("{}")} << QString()
                             << QStringLiteral("!resource-exhausted|request_rate_limited") << 1 << false;
        QTest::newRow("500") << unknown << QList<int>{500} << QStringList{QStringLiteral("oops")} << QString()
                             << QStringLiteral("!unavailable|") << 1 << false;
        QTest::newRow("403 permission denied")
            << unknown << QList<int>{403} << QStringList{QStringLiteral(R"({"error":{"code":"permission-denied"}})")}
            << QStringLiteral("tok-2") << QStringLiteral("!unavailable|") << 1 << false;
        QTest::newRow("403 unauthenticated in detail.error, retried")
            << unknown << QList<int>{403, 403}
            << QStringList{QStringLiteral(R"({"detail":{"error":{"code":"UNAUTHENTICATED"}}})"),
                           QStringLiteral(R"({"detail":{"error":{"code":"unauthenticated"}}})")}
            << QStringLiteral("tok-2") << QStringLiteral("!unauthenticated|unauthenticated") << 2 << false;
        QTest::newRow("401 with the same token after refresh: no retry")
            << unknown << QList<int>{401} << QStringList{QStringLiteral("{}")} << QString()
            << QStringLiteral("!unauthenticated|unauthenticated") << 1 << false;
        QTest::newRow("401 twice with a fresh token")
            << unknown << QList<int>{401, 401} << QStringList{QStringLiteral("{}"), QStringLiteral("{}")}
            << QStringLiteral("tok-2") << QStringLiteral("!unauthenticated|unauthenticated") << 2 << false;
        QTest::newRow("401 then 200 with a fresh token")
            << unknown << QList<int>{401, 200} << QStringList{QStringLiteral("{}"), QString::fromUtf8(urlReply(valid))}
            << QStringLiteral("tok-2") << valid << 2 << true;
        QTest::newRow("401 twice, built-in masks it")
            << hadits << QList<int>{401, 401} << QStringList{QStringLiteral("{}"), QStringLiteral("{}")}
            << QStringLiteral("tok-2") << haditsBuiltIn << 2 << false;
    }

    void replyHandling()
    {
        QFETCH(QString, agentId);
        QFETCH(QList<int>, statuses);
        QFETCH(QStringList, bodies);
        QFETCH(QString, refreshedToken);
        QFETCH(QString, expected);
        QFETCH(int, requests);
        QFETCH(bool, cached);

        Fixture fx;
        fx.signInCloud();
        fx.env.auth->refreshedToken = refreshedToken;
        for (int i = 0; i < statuses.size(); ++i)
            fx.server.enqueueReply("POST", "/api/getAgentUrl", ScriptedReply::json(statuses[i], bodies[i].toUtf8()));

        const UrlResult result = fx.url(agentId, true);

        if (expected.startsWith(QLatin1Char('!'))) {
            const QStringList parts = expected.mid(1).split(QLatin1Char('|'));
            QCOMPARE(result.code, parts[0]);
            QCOMPARE(result.reason, parts[1]);
            QVERIFY(result.url.isEmpty());
        } else {
            QCOMPARE(result.code, QString());
            QCOMPARE(result.url, expected);
        }
        QCOMPARE(fx.server.requestCount(), requests);
        if (requests == 2) {
            QCOMPARE(fx.server.requests()[0].header("Authorization"), QByteArray("Bearer tok-1"));
            QCOMPARE(fx.server.requests()[1].header("Authorization"), QByteArray("Bearer tok-2"));
            QCOMPARE(fx.server.requests()[1].body, fx.server.requests()[0].body);
        }
        const QString key = fx.cacheKey(agentId);
        QCOMPARE(fx.env.preferences->values.contains(key), cached);
        if (cached)
            QCOMPARE(fx.env.preferences->values.value(key).toString(), result.url);
    }

    void messagesAreTheServicesOwn()
    {
        Fixture fx;
        fx.server.setReply("POST", "/api/getAgentUrl", ScriptedReply::json(500, "{}"));
        const UrlResult unavailable = fx.url(QStringLiteral("unlisted_agent"), true);
        QCOMPARE(unavailable.message, QStringLiteral("Layanan belum dapat dihubungi."));

        const AgentAccessException e = AgentAccessException::rateLimited();
        QCOMPARE(e.toString(), QStringLiteral("AgentAccessException(resource-exhausted): Permintaan sedang padat. "
                                              "Mohon tunggu beberapa detik lalu coba lagi."));
        QCOMPARE(QString::fromUtf8(e.what()), e.toString());
    }

    void aCachedAddressComesAtOnceAndIsRefreshedOnceInTheBackground()
    {
        Fixture fx;
        const QString old = notebookUrl(kUuid);
        const QString fresh = notebookUrl(kOtherUuid);
        fx.env.preferences->values.insert(fx.cacheKey(QStringLiteral("unlisted_agent")), old);
        ScriptedReply reply = ScriptedReply::json(200, urlReply(fresh));
        reply.delayMs = 300;
        fx.server.setReply("POST", "/api/getAgentUrl", reply);
        QStringList updates;

        const UrlResult result = fx.url(QStringLiteral("unlisted_agent"), false, [&](QString url) { updates << url; });

        // The cached address comes back before the service has answered.
        QCOMPARE(result.url, old);
        QVERIFY(updates.isEmpty());
        QTRY_COMPARE(updates, QStringList{fresh});
        QCOMPARE(fx.env.preferences->values.value(fx.cacheKey(QStringLiteral("unlisted_agent"))).toString(), fresh);
        QTest::qWait(200);
        QCOMPARE(fx.server.requestCount(), 1);
        QVERIFY(QString::fromUtf8(fx.server.lastRequest().body).contains(QStringLiteral("\"forceRefresh\":false")));

        // Served from memory next time; the same address again tells nobody.
        updates.clear();
        QCOMPARE(fx.url(QStringLiteral("unlisted_agent"), false, [&](QString url) { updates << url; }).url, fresh);
        QVERIFY(fx.server.waitForRequests(2));
        QTest::qWait(500);
        QCOMPARE(fx.server.requestCount(), 2);
        QVERIFY(updates.isEmpty());
    }

    void assistantsOfOneNotebookShareOneCacheEntry()
    {
        Fixture fx;
        QCOMPARE(AgentService::canonicalCacheScope(QStringLiteral("fiqh_vavezedaze")),
                 QStringLiteral("00000000-0000-4000-8000-000000000013"));
        QCOMPARE(AgentService::canonicalCacheScope(QStringLiteral("fiqh_vavezedaze_muhaqqiq")),
                 QStringLiteral("00000000-0000-4000-8000-000000000013"));
        QCOMPARE(AgentService::canonicalCacheScope(QStringLiteral(" Unlisted_Agent ")), QStringLiteral("unlisted_agent"));
        ScriptedReply reply = ScriptedReply::json(200, urlReply(notebookUrl(kUuid)));
        reply.delayMs = 300;
        fx.server.setReply("POST", "/api/getAgentUrl", reply);

        QCOMPARE(fx.url(QStringLiteral("fiqh_vavezedaze"), true).url, notebookUrl(kUuid));
        QCOMPARE(fx.server.requestCount(), 1);
        // The sub-assistant of the same notebook is served from the same entry,
        // not from the service, which would now give another address.
        fx.server.setReply("POST", "/api/getAgentUrl", ScriptedReply::json(200, urlReply(notebookUrl(kOtherUuid))));
        QCOMPARE(fx.url(QStringLiteral("fiqh_vavezedaze_muhaqqiq")).url, notebookUrl(kUuid));
        int stored = 0;
        for (const QString &key : fx.env.preferences->values.keys())
            stored += key.startsWith(QLatin1String("zq_assigned_notebook_v1_")) ? 1 : 0;
        QCOMPARE(stored, 1);
    }

    void failuresFallBackToTheCachedAddressOnlyForUnavailableAndRateLimits_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("servesCache");
        QTest::addColumn<QString>("code");
        QTest::newRow("429") << 429 << QByteArray("{}") << true << QString();
        QTest::newRow("503") << 503 << QByteArray("{}") << true << QString();
        QTest::newRow("invalid address") << 200 << urlReply(QStringLiteral("https://evil.test/x")) << false
                                         << QStringLiteral("invalid-response");
        QTest::newRow("401") << 401 << QByteArray("{}") << false << QStringLiteral("unauthenticated");
    }

    void failuresFallBackToTheCachedAddressOnlyForUnavailableAndRateLimits()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, servesCache);
        QFETCH(QString, code);
        Fixture fx;
        const QString cached = notebookUrl(kUuid);
        fx.env.preferences->values.insert(fx.cacheKey(QStringLiteral("unlisted_agent")), cached);
        fx.server.setReply("POST", "/api/getAgentUrl", ScriptedReply::json(status, body));

        const UrlResult result = fx.url(QStringLiteral("unlisted_agent"), true);

        QCOMPARE(result.url, servesCache ? cached : QString());
        QCOMPARE(result.code, code);
        QCOMPARE(fx.server.requestCount(), 1);
    }

    void noReplyInTimeServesTheCacheThenTheBuiltInThenFails()
    {
        Fixture fx;
        AgentService::Timings t;
        t.agentUrlRequestMs = 150;
        AgentService::setTimingsForTests(t);
        ScriptedReply hang;
        hang.hang = true;
        fx.server.setReply("POST", "/api/getAgentUrl", hang);

        const UrlResult bare = fx.url(QStringLiteral("unlisted_agent"), true);
        QCOMPARE(bare.code, QStringLiteral("unavailable"));
        QCOMPARE(bare.message, QStringLiteral("Layanan belum dapat dihubungi."));

        fx.env.preferences->values.insert(fx.cacheKey(QStringLiteral("unlisted_agent")), notebookUrl(kUuid));
        QCOMPARE(fx.url(QStringLiteral("unlisted_agent"), true).url, notebookUrl(kUuid));
        QCOMPARE(fx.url(QStringLiteral("tafsir"), true).url, *CanonicalNotebookCatalog::getUrl(QStringLiteral("tafsir")));
    }

    void aStoredAddressThatIsNoNotebookPageIsNotServed()
    {
        Fixture fx;
        fx.env.preferences->values.insert(fx.cacheKey(QStringLiteral("unlisted_agent")),
                                          notebookUrl(kUuid, QStringLiteral("evil.test")));
        fx.server.setReply("POST", "/api/getAgentUrl", ScriptedReply::json(200, urlReply(notebookUrl(kOtherUuid))));

        QCOMPARE(fx.url(QStringLiteral("unlisted_agent")).url, notebookUrl(kOtherUuid));
        QCOMPARE(fx.server.requestCount(), 1);
        QCOMPARE(fx.env.preferences->values.value(fx.cacheKey(QStringLiteral("unlisted_agent"))).toString(),
                 notebookUrl(kOtherUuid));
    }

    void provisioningDropsTheCachedAddress()
    {
        Fixture fx;
        fx.env.preferences->values.insert(fx.cacheKey(QStringLiteral("unlisted_agent")), notebookUrl(kUuid));
        fx.server.setReply("POST", "/api/getAgentUrl", ScriptedReply::json(202, R"({"status":"provisioning"})"));

        const UrlResult result = fx.url(QStringLiteral("unlisted_agent"), true);
        QCOMPARE(result.code, QStringLiteral("failed-precondition"));
        QCOMPARE(result.message,
                 QStringLiteral("Akses AI sedang disiapkan oleh server. Mohon tunggu beberapa detik lalu coba lagi."));
        QVERIFY(!fx.env.preferences->values.contains(fx.cacheKey(QStringLiteral("unlisted_agent"))));
        // Nothing in memory either: the next call asks the service.
        fx.server.setReply("POST", "/api/getAgentUrl", ScriptedReply::json(200, urlReply(notebookUrl(kOtherUuid))));
        QCOMPARE(fx.url(QStringLiteral("unlisted_agent")).url, notebookUrl(kOtherUuid));
        QCOMPARE(fx.server.requestCount(), 2);
    }

    void withoutAnyAccountOnlyBuiltInAddressesAreServed()
    {
        Fixture fx;
        const UrlResult hadits = fx.url(QStringLiteral("hadits"), false, {}, std::nullopt, false);
        QCOMPARE(hadits.url, notebookUrl(QStringLiteral("00000000-0000-4000-8000-000000000016")));
        const UrlResult unknown = fx.url(QStringLiteral("unlisted_agent"), false, {}, std::nullopt, false);
        QCOMPARE(unknown.code, QStringLiteral("unauthenticated"));
        QCOMPARE(unknown.message, QStringLiteral("Sesi akun belum ditemukan. Silakan masuk ulang."));
        QCOMPARE(unknown.reason, QString());
        QCOMPARE(fx.server.requestCount(), 0);
    }

    void aWebSessionAccountSendsNoTokenAndDoesNotRetry()
    {
        Fixture fx;
        awaitTask(PersistentGoogleSession::instance().establishVerifiedOwner(QStringLiteral("Web@Example.com")));
        fx.server.setReply("POST", "/api/getAgentUrl", ScriptedReply::json(401, "{}"));

        const UrlResult result = fx.url(QStringLiteral("unlisted_agent"), true, {}, std::nullopt, false);

        QCOMPARE(result.code, QStringLiteral("unauthenticated"));
        QCOMPARE(fx.server.requestCount(), 1);
        QVERIFY(!fx.server.lastRequest().hasHeader("Authorization"));
        QVERIFY(fx.server.lastRequest().body.contains("\"email\":\"web@example.com\""));
    }

    void theSignedInAccountIsUsedWhenNoUserIsGiven()
    {
        Fixture fx;
        fx.signInCloud();
        fx.server.setReply("POST", "/api/getAgentUrl", ScriptedReply::json(200, urlReply(notebookUrl(kUuid))));
        QCOMPARE(fx.url(QStringLiteral("unlisted_agent"), true, {}, std::nullopt, false).url, notebookUrl(kUuid));
        QVERIFY(fx.server.lastRequest().body.contains("\"email\":\"jane@example.com\""));
    }

    void clearingDropsOnlyCachedAddresses()
    {
        Fixture fx;
        auto &values = fx.env.preferences->values;
        values.insert(QStringLiteral("zq_assigned_notebook_v1_jane@example.com|a"), QStringLiteral("x"));
        values.insert(QStringLiteral("zq_assigned_notebook_v1_omar@example.com|a"), QStringLiteral("y"));
        values.insert(QStringLiteral("zarqelin_uid-1_saved_bookmarks"), QStringLiteral("[]"));
        values.insert(QStringLiteral("last_opened_notebook_id"), QStringLiteral("hadits"));

        awaitTask(AgentService::clearAssignedUrlCache(QStringLiteral(" JANE@example.com")));
        QVERIFY(!values.contains(QStringLiteral("zq_assigned_notebook_v1_jane@example.com|a")));
        QVERIFY(values.contains(QStringLiteral("zq_assigned_notebook_v1_omar@example.com|a")));

        awaitTask(AgentService::clearAssignedUrlCache());
        QCOMPARE(QSet<QString>(values.keyBegin(), values.keyEnd()),
                 (QSet<QString>{QStringLiteral("zarqelin_uid-1_saved_bookmarks"),
                                QStringLiteral("last_opened_notebook_id")}));
    }

    void signOutClosesTheTabsAndForgetsAddressesHeldInMemory()
    {
        Fixture fx;
        fx.signInCloud();
        fx.server.setReply("POST", "/api/getAgentUrl", ScriptedReply::json(200, urlReply(notebookUrl(kUuid))));
        QCOMPARE(fx.url(QStringLiteral("unlisted_agent"), true).url, notebookUrl(kUuid));
        AgentSessionManager::instance().openAgent(AgentModel::defaultAgents().at(1));

        awaitTask(AuthService().signOut());

        QVERIFY(AgentSessionManager::instance().tabs().isEmpty());
        QVERIFY(!AgentSessionManager::instance().roomOpen());
        // The address is gone from memory too: a second call asks again.
        fx.server.setReply("POST", "/api/getAgentUrl", ScriptedReply::json(500, "{}"));
        QCOMPARE(fx.url(QStringLiteral("unlisted_agent")).code, QStringLiteral("unavailable"));
        QCOMPARE(fx.server.requestCount(), 2);
    }
};

QTEST_MAIN(AgentServiceTest)
#include "agent_service_test.moc"
