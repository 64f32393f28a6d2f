/*
 * Pins the behaviour expected of the cloud document store, using a variant without any cloud and
 * an in-memory fake. The fake keeps server documents, a log of calls and a cache filled by reads,
 * and its mode switches it between answering, offline, failing and hanging. Tests change the
 * server side with `put`, go through the asynchronous calls as the app would, and compare the JSON
 * as text, where member order and number kinds are visible.
 */
#include "base/async.h"
#include "coro_test.h"
#include "fake_cloud_documents.h"
#include "no_cloud_documents.h"
#include "test_environment.h"

#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

// Runs a task to its end and gives the code of its error, or "none" when it succeeds. Errors of
// other types are not caught here and are left to `awaitTask`.
template<typename T>
QString failureCode(QCoro::Task<T> task)
{
    QString code = QStringLiteral("none");
    // The task and the output pointer are passed as parameters because a coroutine keeps its
    // parameters in its own frame. The pointer to the local string stays valid since the wait
    // below ends before this function returns.
    auto run = [](QCoro::Task<T> t, QString *out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const CloudDocumentsError &e) {
            *out = e.code();
        }
    };
    awaitTask(run(std::move(task), &code));
    return code;
}

} // namespace

class CloudDocumentsTest : public QObject {
    Q_OBJECT

private slots:
    // Without a cloud, reads give an empty answer and not an error, so callers need no special
    // case, while writes fail visibly. The missing document still takes its id from the last part
    // of the path.
    void noCloudReadsFindNothingAndRefusesWrites()
    {
        NoCloudDocuments docs;
        const DocumentSnapshot s = awaitTask(docs.getDocument("app_config/features"));
        QVERIFY(!s.exists);
        QCOMPARE(s.id, QStringLiteral("features"));
        QVERIFY(s.data().is_null());
        QVERIFY(awaitTask(docs.getCollection("users/u/bookmarks")).empty());
        QCOMPARE(failureCode(docs.setDocument("users/u/bookmarks/n1", Json{{"a", 1}}, true)),
                 QStringLiteral("unavailable"));
        QCOMPARE(failureCode(docs.addDocument("client_error_logs", Json{{"a", 1}})), QStringLiteral("unavailable"));
    }

    void mergeKeepsAbsentMembersAndNumberKinds()
    {
        TestEnvironment env;
        FakeCloudDocuments &docs = *env.documents;
        docs.put("users/u/bookmarks/n1", Json{{"title", "a"}, {"count", 42}, {"meta", {{"x", 1}, {"y", 2}}}});
        // Merging goes into nested objects: "x" survives beside the new "y", and "title" is kept.
        // The count changes from 42 to 42.0, which is why the dumped text is compared; as JSON
        // values the two would be equal.
        awaitTask(docs.setDocument("users/u/bookmarks/n1", Json{{"count", 42.0}, {"meta", {{"y", 3}}}}, true));
        QCOMPARE(QString::fromStdString(docs.documents.at("users/u/bookmarks/n1")->dump()),
                 QStringLiteral("{\"title\":\"a\",\"count\":42.0,\"meta\":{\"x\":1,\"y\":3}}"));
        // Without merging, the new data replaces the document and the earlier members are gone.
        awaitTask(docs.setDocument("users/u/bookmarks/n1", Json{{"only", true}}, false));
        QCOMPARE(QString::fromStdString(docs.documents.at("users/u/bookmarks/n1")->dump()),
                 QStringLiteral("{\"only\":true}"));
    }

    void addStampsTheServerTimeInPlace()
    {
        TestEnvironment env;
        env.clock->freeze(QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC));
        const QString id = awaitTask(env.documents->addDocument(
            "client_error_logs", Json{{"a", 1}, {"createdAt", CloudDocuments::serverTimestamp()}, {"z", 2}}));
        QVERIFY(!id.isEmpty());
        // The logged call still holds the marker, while the stored document holds the frozen
        // clock's time. The marker is replaced where it stands, so "createdAt" stays between "a"
        // and "z".
        QVERIFY(CloudDocuments::isServerTimestamp(env.documents->calls.last().data.at("createdAt")));
        QCOMPARE(QString::fromStdString(env.documents->documents.at("client_error_logs/" + id)->dump()),
                 QStringLiteral("{\"a\":1,\"createdAt\":\"2024-05-01T09:00:00.000Z\",\"z\":2}"));
    }

    void collectionListsOnlyItsOwnDocumentsInIdOrder()
    {
        TestEnvironment env;
        // Stored in reverse order to show that the listing sorts by id. The other two documents
        // belong to another user and to a deeper collection whose path merely begins the same way.
        env.documents->put("users/u/bookmarks/b", Json{{"n", 2}});
        env.documents->put("users/u/bookmarks/a", Json{{"n", 1}});
        env.documents->put("users/v/bookmarks/c", Json{{"n", 3}});
        env.documents->put("users/u/bookmarks/a/notes/x", Json{{"n", 4}});
        const auto list = awaitTask(env.documents->getCollection("users/u/bookmarks"));
        QCOMPARE(int(list.size()), 2);
        QCOMPARE(list[0].id, QStringLiteral("a"));
        QCOMPARE(list[1].id, QStringLiteral("b"));
        QVERIFY(list[1].exists);
    }

    // Snapshots must be copies of what was read. Each of the four keeps its own content although
    // the document is changed once through the client and once on the server.
    void snapshotsStayAsReadWhenTheServerChanges()
    {
        TestEnvironment env;
        FakeCloudDocuments &docs = *env.documents;
        docs.put("users/u/bookmarks/a", Json{{"n", 1}});
        const auto listed = awaitTask(docs.getCollection("users/u/bookmarks"));
        const DocumentSnapshot got = awaitTask(docs.getDocument("users/u/bookmarks/a"));
        awaitTask(docs.setDocument("users/u/bookmarks/a", Json{{"n", 2}}, true));
        const auto afterWrite = awaitTask(docs.getCollection("users/u/bookmarks"));
        docs.put("users/u/bookmarks/a", Json{{"n", 2}, {"m", 3}}); // changed on the server alone
        const auto afterChange = awaitTask(docs.getCollection("users/u/bookmarks"));
        QCOMPARE(QString::fromStdString(listed.at(0).data().dump()), QStringLiteral("{\"n\":1}"));
        QCOMPARE(QString::fromStdString(got.data().dump()), QStringLiteral("{\"n\":1}"));
        QCOMPARE(QString::fromStdString(afterWrite.at(0).data().dump()), QStringLiteral("{\"n\":2}"));
        QCOMPARE(QString::fromStdString(afterChange.at(0).data().dump()), QStringLiteral("{\"n\":2,\"m\":3}"));
        // The offline read returns the latest content because the last listing refreshed the cache
        // for this single document too.
        docs.mode = FakeCloudDocuments::Mode::Offline;
        QCOMPARE(QString::fromStdString(awaitTask(docs.getDocument("users/u/bookmarks/a")).data().dump()),
                 QStringLiteral("{\"n\":2,\"m\":3}"));
    }

    void offlineReadsFallBackToTheCache()
    {
        TestEnvironment env;
        env.documents->put("app_config/features", Json{{"v", 1}});
        awaitTask(env.documents->getDocument("app_config/features"));
        // Changes the server after the cache was filled, so the offline read below still gives 1.
        // A document that was not read before has no cached copy and fails.
        env.documents->put("app_config/features", Json{{"v", 2}});
        env.documents->mode = FakeCloudDocuments::Mode::Offline;
        QCOMPARE(awaitTask(env.documents->getDocument("app_config/features")).data().at("v").get<int>(), 1);
        QCOMPARE(failureCode(env.documents->getDocument("app_config/agents")), QStringLiteral("unavailable"));
        QCOMPARE(failureCode(env.documents->setDocument("app_config/features", Json{}, true)),
                 QStringLiteral("unavailable"));
    }

    void failAndHangSwitches()
    {
        TestEnvironment env;
        env.documents->mode = FakeCloudDocuments::Mode::Fail;
        env.documents->failCode = QStringLiteral("permission-denied");
        QCOMPARE(failureCode(env.documents->getDocument("a/b")), QStringLiteral("permission-denied"));

        env.documents->mode = FakeCloudDocuments::Mode::Hang;
        // A hanging call does not finish by itself, so the timeout ends the wait with an empty
        // result.
        const auto waited = awaitTask(zq::withTimeout(env.documents->getDocument("a/b"), 30));
        QVERIFY(!waited.has_value());
        // The failed call and the hanging call are both logged, which makes two.
        QCOMPARE(env.documents->callsOf("get").size(), 2);
    }
};

QTEST_MAIN(CloudDocumentsTest)
#include "cloud_documents_test.moc"
