/*
 * Checks how a user record is read from JSON, written back, and built from either a web session or
 * a cloud profile. The two directions of the JSON form are tested apart and then as a round trip,
 * which shows that the uid travels outside the map. The remaining tests cover which source wins
 * for each field when a cached user or a display name is missing.
 */
#include "models/user_model.h"
#include "platform/cloud_auth.h"

#include <QTest>

class UserModelTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheStoredForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("photo");
        QTest::newRow("empty object") << "{}" << "" << "" << "";
        QTest::newRow("all fields") << R"({"name":"Ana","email":"ana@mail.test","photo_url":"https://p/a.png"})"
                                    << "Ana" << "ana@mail.test" << "https://p/a.png";
        QTest::newRow("e-mail kept as stored") << R"({"email":" Ana@Mail.Test "})" << "" << " Ana@Mail.Test " << "";
        // A number is turned into its text instead of being rejected.
        QTest::newRow("number name") << R"({"name":42})" << "42" << "" << "";
        // A null value reads the same as a missing key: an empty string.
        QTest::newRow("nulls") << R"({"name":null,"email":null,"photo_url":null})" << "" << "" << "";
        QTest::newRow("other keys ignored") << R"({"uid":"x","name":"B","extra":[1]})" << "B" << "" << "";
    }
    void readsTheStoredForm()
    {
        QFETCH(QString, json);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, photo);
        // The uid comes from the argument. In the row whose JSON holds "uid":"x" the result must
        // still be u1.
        const UserModel m = UserModel::fromMap("u1", nlohmann::ordered_json::parse(json.toStdString()));
        QCOMPARE(m.uid(), QStringLiteral("u1"));
        QCOMPARE(m.name(), name);
        QCOMPARE(m.email(), email);
        QCOMPARE(m.photoUrl(), photo);
    }

    void writesTheStoredFormInOrderAndReadsItBack()
    {
        const UserModel m("web_ana@mail.test", "Ana", "ana@mail.test", "");
        // ordered_json keeps the order of insertion, so the dumped text can be compared as a
        // whole. An empty photo is written as an empty string and not left out.
        const nlohmann::ordered_json map = m.toJsonMap();
        QCOMPARE(QString::fromStdString(map.dump()),
                 QStringLiteral(R"({"name":"Ana","email":"ana@mail.test","photo_url":""})"));
        QCOMPARE(UserModel::fromMap(m.uid(), map), m);
    }

    void buildsEachFormOfUser_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input"); // e-mail, or cloud display name
        QTest::addColumn<QString>("cachedName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("photo");
        QTest::newRow("web, no cache") << "web" << "ana@mail.test" << "-" << "ana" << "";
        // The name is the part before the at sign, which is empty here. Without an at sign, as in
        // the next row, the whole input is the name.
        QTest::newRow("web, e-mail starting with @") << "web" << "@mail.test" << "-" << "" << "";
        QTest::newRow("web, no at sign") << "web" << "localonly" << "-" << "localonly" << "";
        QTest::newRow("web, cached name and photo") << "web" << "ana@mail.test" << "Ana Fauziah" << "Ana Fauziah" << "p.png";
        // An empty cached name counts as none and gives way to "ana", but the cached photo is
        // still used.
        QTest::newRow("web, cached empty name") << "web" << "ana@mail.test" << "" << "ana" << "p.png";
        QTest::newRow("cloud with a name") << "cloud" << "Ahmad" << "-" << "Ahmad" << "c.png";
        QTest::newRow("cloud without a name") << "cloud" << "" << "-" << "Pengguna" << "c.png";
    }
    void buildsEachFormOfUser()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, cachedName);
        QFETCH(QString, name);
        QFETCH(QString, photo);
        if (kind == "web") {
            std::optional<UserModel> cached;
            // "-" means that there is no cached user, which keeps that case apart from a cached
            // user whose name is empty.
            if (cachedName != "-")
                cached = UserModel("web_" + input, cachedName, "old@mail.test", "p.png");
            const UserModel m = UserModel::forWebSession(input, cached);
            QCOMPARE(m.uid(), "web_" + input);
            QCOMPARE(m.email(), input); // never the cached e-mail
            QCOMPARE(m.name(), name);
            QCOMPARE(m.photoUrl(), photo);
        } else {
            const UserModel m = UserModel::fromCloudProfile(CloudUser{"c1", "a@b.test", input, "c.png", false});
            // Compares whole models, so uid and e-mail are checked along with the name and photo.
            QCOMPARE(m, UserModel("c1", name, "a@b.test", photo));
        }
    }

    void restampingKeepsEverythingButTheUid()
    {
        const UserModel m("web_a@b.test", "A", "a@b.test", "p");
        QCOMPARE(m.withUid("c9"), UserModel("c9", "A", "a@b.test", "p"));
    }
};

QTEST_MAIN(UserModelTest)
#include "user_model_test.moc"
