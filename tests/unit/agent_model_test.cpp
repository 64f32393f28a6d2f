/*
 * Checks the built-in assistant, field and notebook tables against one another, and the texts an
 * assistant record gives in the three interface languages. Tests read the tables through
 * AgentModel::defaultAgents(), FieldModel::builtIn() and CanonicalNotebookCatalog, with byId()
 * picking out a known assistant. The language is shared state: a test sets it through
 * AppConfig::localeNotifier() before it reads any text, and cleanup() resets AppConfig afterwards.
 * Counts, orders and ids are written out as literals, so a change to a table has to be matched
 * here.
 */
#include "core/app_config.h"
#include "core/loc.h"
#include "assembly/route_table.h"
#include "models/agent_model.h"
#include "models/field_model.h"
#include "services/canonical_notebook_catalog.h"
#include "test_environment.h"

#include <QFile>
#include <QSet>
#include <QTest>

namespace {

// Returns a copy of the first matching row, or a default record when no row has the id. Callers
// must pass an id the table holds, because they read the optional lists of the result without
// testing them.
AgentModel byId(const QString &id)
{
    for (const AgentModel &a : AgentModel::defaultAgents()) {
        if (a.agentId == id)
            return a;
    }
    return {};
}

} // namespace

class AgentModelTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, so a row starts without
    // the AppConfig state of the row before it.
    void cleanup() { AppConfig::resetForTests(); }

    void theAssistantTableHasItsShape()
    {
        TestEnvironment env;
        const QList<AgentModel> agents = AgentModel::defaultAgents();
        QCOMPARE(agents.size(), 18);
        // Collected in table order and compared as a list at the end, which checks the sequence as
        // well as the values.
        QList<int> orders;
        QSet<QString> subIds;
        for (int i = 0; i < agents.size(); ++i) {
            const AgentModel &a = agents[i];
            orders << a.order;
            QVERIFY2(a.status == QLatin1String("active") && a.corpusKind == CorpusKind::discipline, qPrintable(a.agentId));
            QVERIFY2(!a.description.isEmpty() && !a.storedSubtitleAcademic.isEmpty() && !a.icon.isEmpty()
                         && !a.titleArabic.isEmpty() && !a.category.isEmpty(),
                     qPrintable(a.agentId));
            // The key is tested before it is read, so a row without one fails with its id instead
            // of being dereferenced.
            QVERIFY2(a.catalogKey && a.catalogKey->startsWith(QLatin1String("canonical_")), qPrintable(a.agentId));
            QVERIFY2(FieldModel::byId(a.fieldId), qPrintable(a.agentId));
            QCOMPARE(a.sampleQuestions.size(), a.agentId == QLatin1String("tasawwuf") ? 0 : 3);
            for (const QString &q : a.sampleQuestions)
                QVERIFY2(q.endsWith(QLatin1Char('?')), qPrintable(q));
            // Sub-assistants and key books belong to the first ten rows only.
            QCOMPARE(a.subAgents.has_value(), i < 10);
            QCOMPARE(a.referenceBooks.has_value(), i < 10);
            // The two lists are dereferenced only for rows where the checks above have just shown
            // them to be set.
            if (i < 10) {
                QCOMPARE(a.referenceBooks->size(), 2);
                for (const BookModel &b : *a.referenceBooks)
                    QVERIFY(!b.title.isEmpty() && !b.titleArabic.isEmpty());
                for (const SubAgentModel &s : *a.subAgents) {
                    // The set spans all rows, so a sub-assistant id must be unique across the
                    // whole table, not just within its assistant.
                    QVERIFY2(!subIds.contains(s.id), qPrintable(s.id));
                    QVERIFY2(!s.storedDescription.isEmpty() && !s.descriptionArabic.isEmpty(), qPrintable(s.id));
                    subIds.insert(s.id);
                }
            }
            // Every assistant and sub-assistant has a built-in notebook.
            QVERIFY2(CanonicalNotebookCatalog::getUrl(a.agentId), qPrintable(a.agentId));
        }
        QCOMPARE(orders, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19, 20, 21}));
        // Repeated ids have already failed above, so this is the true number of sub-assistants.
        // The first row holds 5 and the tenth 2, which leaves 8 for the rows between them.
        QCOMPARE(subIds.size(), 15);
        for (const QString &id : subIds)
            QVERIFY2(CanonicalNotebookCatalog::getUrl(id), qPrintable(id));
        QCOMPARE(agents[0].subAgents->size(), 5);
        QCOMPARE(agents[9].subAgents->size(), 2);
    }

    void theBuiltInNotebooksAreTwentyFourDistinctPages()
    {
        TestEnvironment env;
        QSet<QString> addresses;
        for (const QString &key : CanonicalNotebookCatalog::keys())
            addresses.insert(*CanonicalNotebookCatalog::getUrl(key));
        // Counts distinct addresses, not keys: the set drops repeats, and the next check names two
        // keys that share one address.
        QCOMPARE(addresses.size(), 24);
        QCOMPARE(*CanonicalNotebookCatalog::getUrl(QStringLiteral("fiqh_vavezedaze")),
                 *CanonicalNotebookCatalog::getUrl(QStringLiteral("fikih-tahawwulat-muhaqqiq")));
        // Lookup is exact. A capital letter or a leading space gives no address, so callers have
        // to pass the key as it is stored.
        QVERIFY(!CanonicalNotebookCatalog::getUrl(QStringLiteral("Hadits")));
        QVERIFY(!CanonicalNotebookCatalog::getUrl(QStringLiteral(" hadits")));
    }

    void everyFieldListsExactlyItsAssistants()
    {
        TestEnvironment env;
        const std::vector<FieldModel> &fields = FieldModel::builtIn();
        QCOMPARE(int(fields.size()), 10);
        QCOMPARE(fields.front().id, QStringLiteral("fiqh_vavezedaze"));
        int total = 0;
        for (const FieldModel &f : fields) {
            QSet<QString> expected;
            for (const AgentModel &a : AgentModel::defaultAgents())
                if (a.fieldId == f.id)
                    expected.insert(a.agentId);
            // Compared as sets, so a difference in order passes here; the order is pinned for one
            // field at the end of the test.
            QCOMPARE(QSet<QString>(f.agentIds.cbegin(), f.agentIds.cend()), expected);
            QCOMPARE(f.agentCount, f.agentIds.size());
            QVERIFY2(!f.description.isEmpty(), qPrintable(f.id));
            // The path starts with ":/", so the icon has to be compiled into the test's Qt
            // resources.
            QVERIFY2(QFile::exists(QStringLiteral(":/assets/icons/%1.svg").arg(f.icon)), qPrintable(f.icon));
            total += f.agentCount;
        }
        // Catches what the set comparison lets through: an id listed twice in a field would raise
        // the total above 18, and an assistant whose fieldId matches no field would lower it.
        QCOMPARE(total, 18);
        QCOMPARE(fields[2].agentIds, (QStringList{QStringLiteral("hadits"), QStringLiteral("syarah_hadits"),
                                                  QStringLiteral("musthalah_hadits")}));
    }

    void theFlagshipTextsReadInEveryLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("fieldDescriptionStart");
        QTest::newRow("id") << "id" << "Kitab Al-Fitan Nu'aim bin Hammad · Malahim & Asyrathus Sa'ah"
                            << "Ilmu kenabian tentang fitan";
        QTest::newRow("en") << "en" << "Nu'aym ibn Hammad's Kitab al-Fitan · Malahim & Signs of the Hour"
                            << "Prophetic knowledge of the trials";
        QTest::newRow("ar") << "ar" << "كتاب الفتن لنعيم بن حماد · الملاحم وأشراط الساعة" << "العلم النبوي بالفتن";
    }

    void theFlagshipTextsReadInEveryLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, subtitle);
        QFETCH(QString, fieldDescriptionStart);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(lang);
        QCOMPARE(byId(QStringLiteral("fiqh_vavezedaze")).subtitleAcademic(), subtitle);
        // Only the beginning is compared, so the rest of the description can be reworded without
        // touching the rows.
        QVERIFY(Loc::text(FieldModel::builtIn().front().description).startsWith(fieldDescriptionStart));
    }

    void theDisplayTitleFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<QString>("titleArabic");
        QTest::addColumn<QString>("expected");
        QTest::newRow("id") << "id" << "Fikih Syafi'i" << "الفقه الشافعي" << "AI Fikih Syafi'i";
        QTest::newRow("en") << "en" << "Fikih Syafi'i" << "الفقه الشافعي" << "AI Shafi'i Fiqh";
        QTest::newRow("ar") << "ar" << "Fikih Syafi'i" << "الفقه الشافعي" << "AI الفقه الشافعي";
        // With no Arabic title the stored title is looked up for a translation, and if there is
        // none, as in the next row, it is shown as it stands.
        QTest::newRow("ar without an Arabic title") << "ar" << "Fikih Syafi'i" << "" << "AI الفقه الشافعي";
        QTest::newRow("ar, untranslated, no Arabic title") << "ar" << "Kajian Baru" << "" << "AI Kajian Baru";
        // The prefix is added unless the title already starts with "AI" in capitals, so "ai
        // Tafsir" becomes "AI ai Tafsir". Titles that speak of all assistants get no prefix,
        // whatever their case.
        QTest::newRow("already prefixed") << "id" << "AI Tafsir" << "" << "AI Tafsir";
        QTest::newRow("lower-case prefix is not one") << "id" << "ai Tafsir" << "" << "AI ai Tafsir";
        QTest::newRow("names every assistant") << "id" << "Lihat Semua AI" << "" << "Lihat Semua AI";
        QTest::newRow("all ai in any case") << "en" << "See ALL AI" << "" << "See ALL AI";
    }

    void theDisplayTitleFollowsTheLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, storedTitle);
        QFETCH(QString, titleArabic);
        QFETCH(QString, expected);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(lang);
        // An empty titleArabic must replace the record's own one. Otherwise the "Kajian Baru" row
        // would show the Arabic title of the base record.
        const AgentModel a = byId(QStringLiteral("fiqh_syafii")).copyWith({.title = storedTitle, .titleArabic = titleArabic});
        QCOMPARE(a.title(), expected);
    }

    void aSubAssistantGetsItsOwnTabRecord()
    {
        TestEnvironment env;
        const AgentModel flagship = byId(QStringLiteral("fiqh_vavezedaze"));
        const SubAgentModel bayan = flagship.subAgents->at(1);

        const AgentModel tab = flagship.forSubAgent(bayan);
        QCOMPARE(tab.agentId, QStringLiteral("fiqh_vavezedaze_bayan"));
        QCOMPARE(tab.title(), QStringLiteral("AI Fikih Vavezedaze: Al-Bayan"));
        QCOMPARE(tab.icon, QStringLiteral("💡"));
        QCOMPARE(tab.status, QStringLiteral("active"));
        // The tab's record takes field, catalogue key, order and books from its parent, but not
        // the list of sub-assistants.
        QVERIFY(!tab.subAgents);
        QCOMPARE(tab.fieldId, flagship.fieldId);
        QCOMPARE(tab.catalogKey, flagship.catalogKey);
        QCOMPARE(tab.order, flagship.order);
        QCOMPARE(tab.referenceBooks->at(0).title, flagship.referenceBooks->at(0).title);
        QCOMPARE(tab.description, QStringLiteral("Penyederhanaan Konsep"));

        // In English the sub-assistant's texts are translated where the table has them.
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        // The record is built again because forSubAgent() picks the texts by the language at the
        // time of the call and stores them; a tab made earlier keeps its old ones.
        QCOMPARE(flagship.forSubAgent(bayan).storedSubtitleAcademic, QStringLiteral("Simplifying Concepts"));

        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        const AgentModel arabic = flagship.forSubAgent(bayan);
        // In Arabic the displayed title names the sub-assistant alone, while storedTitle also
        // carries the parent's name.
        QCOMPARE(arabic.title(), QStringLiteral("AI البيان"));
        QCOMPARE(arabic.storedTitle, QStringLiteral("AI فقه التحولات: البيان"));
        QCOMPARE(arabic.description, QStringLiteral("الشرح والبيان والتبسيط المنهجي"));
        QCOMPARE(bayan.name(), QStringLiteral("البيان"));
    }

    void copiesAreIndependentRecords()
    {
        TestEnvironment env;
        QList<AgentModel> first = AgentModel::defaultAgents();
        const QList<AgentModel> second = AgentModel::defaultAgents();
        // Lengthens one list to 19 and then edits its first row; neither change may reach the
        // other list, even if the two shared data until now.
        first.append(first.first());
        first[0].description = QStringLiteral("changed");
        QCOMPARE(second.size(), 18);
        QVERIFY(second[0].description != QLatin1String("changed"));

        const AgentModel hadits = byId(QStringLiteral("hadits"));
        // Names a single field; everything else has to carry over, including the optional lists,
        // and the source record must stay as it was.
        const AgentModel soon = hadits.copyWith({.status = QStringLiteral("coming_soon")});
        QCOMPARE(soon.status, QStringLiteral("coming_soon"));
        QCOMPARE(soon.subAgents->size(), 1);
        QCOMPARE(soon.subAgents->at(0).id, QStringLiteral("hadits_muhaqqiq"));
        QCOMPARE(soon.referenceBooks->size(), 2);
        QCOMPARE(soon.catalogKey, hadits.catalogKey);
        QCOMPARE(soon.storedTitle, hadits.storedTitle);
        QCOMPARE(hadits.status, QStringLiteral("active"));
    }

    void routesRecogniseTheRecordByItsTypeName()
    {
        // The type is recognised by its metatype name as text, so renaming the class or moving it
        // into a namespace would break the match.
        const QVariant value = QVariant::fromValue(AgentModel::defaultAgents().first());
        QCOMPARE(QByteArray(value.metaType().name()), QByteArray("AgentModel"));
        QVERIFY(RouteTable::holds(value, "AgentModel"));
        QCOMPARE(value.value<AgentModel>().agentId, QStringLiteral("fiqh_vavezedaze"));
        QCOMPARE(corpusKindText(CorpusKind::scholar), QStringLiteral("CorpusKind.scholar"));
        QCOMPARE(corpusKindName(CorpusKind::discipline), QStringLiteral("discipline"));
    }
};

// The Q_OBJECT class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(AgentModelTest)
#include "agent_model_test.moc"
