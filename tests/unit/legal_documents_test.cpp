/*
 * Checks the legal texts at two levels: what LocalizedLegal resolves for a document and language,
 * and the LegalDocumentSheet that shows it. Tests of the shipped texts call resolve with two
 * arguments; tests of gaps pass a small hand-built LegalTables as a third, so a translation can be
 * cut short without touching the real texts. Resolve gets its language as an argument, while an
 * open sheet follows AppConfig's locale notifier. The sheet tests therefore set language and
 * operator settings first and open the sheet afterwards.
 */
#include "core/app_config.h"
#include "core/build_config.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "layout_check.h"
#include "models/legal_document.h"
#include "sheet_stage.h"
#include "test_environment.h"
#include "widgets/adab_icons.h"
#include "widgets/legal_document_sheet.h"

#include <QScrollArea>
#include <QTest>

namespace {
// The order Indonesian, English, Arabic is relied on below: the guide test pairs these codes by
// index with its list of title labels.
const QStringList kLanguages = {QStringLiteral("id"), QStringLiteral("en"), QStringLiteral("ar")};
// Unicode's left-to-right isolate and the mark that ends it. Text between the two is ordered by
// itself, so a Latin name does not disturb the Arabic around it.
constexpr QChar kLri(0x2066);
constexpr QChar kPdi(0x2069);

// Two documents, each with a complete English table; Arabic lacks "b".
LegalTables smallTables()
{
    LegalTables t;
    // Base rows hold an id, a title and a body, while translated rows hold just a title and a
    // body. A translation is therefore matched to its section by position: the second English row
    // belongs to terms_02.
    t.base.insert(QStringLiteral("terms"), {{QStringLiteral("terms_01"), QStringLiteral("Satu"), QStringLiteral("Isi satu")},
                                            {QStringLiteral("terms_02"), QStringLiteral("Dua"), QStringLiteral("Isi dua")}});
    t.base.insert(QStringLiteral("privacy"), {{QStringLiteral("privacy_01"), QStringLiteral("Data"), QStringLiteral("Isi")}});
    t.english.insert(QStringLiteral("terms"), {{QStringLiteral("One"), QStringLiteral("Body one")},
                                               {QStringLiteral("Two"), QStringLiteral("Body two")}});
    t.english.insert(QStringLiteral("privacy"), {{QStringLiteral("Data"), QStringLiteral("Body")}});
    t.arabic.insert(QStringLiteral("terms"), {{QStringLiteral("واحد"), QStringLiteral("نص واحد")},
                                              {QStringLiteral("اثنان"), QStringLiteral("نص اثنين")}});
    t.titles.insert(QStringLiteral("terms"), {QStringLiteral("Ketentuan"), QStringLiteral("Terms"), QStringLiteral("الشروط")});
    t.titles.insert(QStringLiteral("privacy"), {QStringLiteral("Privasi"), QStringLiteral("Privacy"), QStringLiteral("الخصوصية")});
    t.versionLine = {QStringLiteral("Versi 1"), QStringLiteral("Version 1"), QStringLiteral("الإصدار 1")};
    return t;
}

QStringList idsOf(const LegalDocumentContent &c)
{
    QStringList ids;
    for (const LegalSection &s : c.sections)
        ids << s.id;
    return ids;
}
} // namespace

class LegalDocumentsTest : public QObject {
    Q_OBJECT
private slots:
    // The shipped tables: every section of every document in every language,
    // with the counts and ids by position, nothing left of the placeholders.
    void everySectionResolvesInEveryLanguage_data()
    {
        QTest::addColumn<LegalDocumentId>("id");
        QTest::addColumn<int>("count");
        // The counts are written out by hand. Read from the tables instead, they would shrink
        // together with a lost section and the test would still pass.
        QTest::newRow("terms") << LegalDocumentId::terms << 23;
        QTest::newRow("privacy") << LegalDocumentId::privacy << 18;
        QTest::newRow("guideline") << LegalDocumentId::guideline << 11;
        QTest::newRow("contact") << LegalDocumentId::contact << 3;
    }
    void everySectionResolvesInEveryLanguage()
    {
        QFETCH(LegalDocumentId, id);
        QFETCH(int, count);
        TestEnvironment env;
        const QString name = LocalizedLegal::name(id);
        QStringList expectedIds;
        // Ids count from 1 with two digits, so section 7 of terms is expected as terms_07 and
        // section 11 of guideline as guideline_11.
        for (int i = 1; i <= count; ++i)
            expectedIds << QStringLiteral("%1_%2").arg(name).arg(i, 2, 10, QLatin1Char('0'));
        QSet<QString> titles;
        for (const QString &lang : kLanguages) {
            // Asked before resolve, because resolve fills a gap with the Indonesian section: ids
            // and count would look complete even with a translation missing.
            QVERIFY2(LocalizedLegal::missingSections(id, lang).isEmpty(), qPrintable(lang));
            const LegalDocumentContent c = LocalizedLegal::resolve(id, lang);
            QCOMPARE(idsOf(c), expectedIds);
            QVERIFY(!c.title.isEmpty());
            QVERIFY(c.versionLine.contains(QLatin1String("1.1")));
            titles << c.title;
            // A new set for each language: the check is for a body used twice within one language,
            // not for equal bodies across languages.
            QSet<QString> bodies;
            for (const LegalSection &s : c.sections) {
                QVERIFY2(!s.title.trimmed().isEmpty() && !s.body.trimmed().isEmpty(), qPrintable(s.id));
                QVERIFY2(!s.body.contains(QLatin1Char('{')) && !s.title.contains(QLatin1Char('{')), qPrintable(s.id));
                QVERIFY2(!bodies.contains(s.body), qPrintable(lang + QLatin1Char(' ') + s.id)); // no copied section
                bodies << s.body;
            }
        }
        QCOMPARE(titles.size(), 3); // a title of its own in each language
    }

    void theOperatorSettingsFillTheTexts()
    {
        TestEnvironment env;
        // The settings are copied, changed and stored again as a whole, so fields not named here
        // keep their values. This has to come before resolve, whose texts are expected to hold the
        // new values.
        BuildConfig c = BuildConfig::instance();
        c.operatorName = QStringLiteral("PT Ilmu Turats Nusantara");
        c.supportEmail = QStringLiteral("bantuan@turats.test");
        c.businessAddress = QStringLiteral("Jl. Kenanga 7, Yogyakarta");
        BuildConfig::set(c);
        const LegalDocumentContent id = LocalizedLegal::resolve(LegalDocumentId::contact, QStringLiteral("id"));
        QVERIFY(id.sections[1].body.contains(QLatin1String("bantuan@turats.test")));
        QVERIFY(id.sections[1].body.contains(QLatin1String("Jl. Kenanga 7, Yogyakarta")));
        const LegalDocumentContent terms = LocalizedLegal::resolve(LegalDocumentId::terms, QStringLiteral("ar"));
        // A Latin name inside Arabic text keeps its own order.
        QVERIFY(terms.sections[0].body.contains(kLri + QStringLiteral("PT Ilmu Turats Nusantara") + kPdi));
    }

    // The conduct sections carry their number, the " · " and their own
    // title, and open with one paragraph that stands alone.
    void theGuideConductSectionsKeepTheirForm()
    {
        TestEnvironment env;
        const QStringList labels = {QStringLiteral("Adab "), QStringLiteral("Conduct "), QStringLiteral("الأدب ")};
        for (int l = 0; l < 3; ++l) {
            const LegalDocumentContent c = LocalizedLegal::resolve(LegalDocumentId::guideline, kLanguages[l]);
            int withIcon = 0;
            for (int i = 0; i < c.sections.size(); ++i) {
                const LegalSection &s = c.sections[i];
                // Index 1 to 8 means guideline_02 to guideline_09; the first section and the last
                // two of the eleven are outside this range.
                const bool conduct = i >= 1 && i <= 8;
                // Comparing with the flag tests both ways: a conduct section without an icon
                // fails, and so does another section that has one.
                QCOMPARE(AdabIcons::forSection(s.id).has_value(), conduct);
                withIcon += conduct;
                QCOMPARE(s.title.startsWith(labels[l]), conduct);
                QCOMPARE(s.title.contains(QStringLiteral(" · ")), conduct);
                if (conduct) {
                    // Takes what follows the last separator, which is three characters long. In a
                    // title such as "Conduct 1 · Honesty" the separator starts at 9, so the rest
                    // is read from 12. The comparison above has already established that a
                    // separator is there.
                    QVERIFY(!s.title.mid(s.title.lastIndexOf(QStringLiteral(" · ")) + 3).trimmed().isEmpty());
                    // The position must be above 0, not merely found: -1 means there is no second
                    // paragraph, and 0 that the opening one is empty.
                    QVERIFY2(s.body.indexOf(QLatin1String("\n\n")) > 0, qPrintable(s.id));
                }
            }
            QCOMPARE(withIcon, 8);
        }
    }

    // A translation that falls short shows Indonesian where it is missing
    // (never an error towards the sheet), logs it, and leaves the other
    // documents and languages alone.
    void anIncompleteTranslationFallsBackToIndonesian()
    {
        LegalTables t = smallTables();
        // smallTables returns a new object, so this cut affects no other test. English terms is
        // left with 1 row against 2 in the base, the numbers the warning must name.
        t.english[QStringLiteral("terms")].removeLast();
        // The expected warning has to be announced before the call that logs it. Qt Test also
        // fails the test if the message does not come, so this checks the logging as well as
        // quieting it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Incomplete legal translation: terms/en has 1 of 2")));
        const LegalDocumentContent en = LocalizedLegal::resolve(LegalDocumentId::terms, QStringLiteral("en"), t);
        QCOMPARE(idsOf(en), (QStringList{QStringLiteral("terms_01"), QStringLiteral("terms_02")}));
        QCOMPARE(en.sections[0].title, QStringLiteral("One"));
        QCOMPARE(en.sections[1].title, QStringLiteral("Dua"));
        QCOMPARE(en.sections[1].body, QStringLiteral("Isi dua"));
        QCOMPARE(en.title, QStringLiteral("Terms"));
        QCOMPARE(LocalizedLegal::missingSections(LegalDocumentId::terms, QStringLiteral("en"), t),
                 QStringList{QStringLiteral("terms_02")});

        // Untouched: Arabic terms, English privacy.
        QCOMPARE(LocalizedLegal::resolve(LegalDocumentId::terms, QStringLiteral("ar"), t).sections[1].title,
                 QStringLiteral("اثنان"));
        QCOMPARE(LocalizedLegal::resolve(LegalDocumentId::privacy, QStringLiteral("en"), t).sections[0].body,
                 QStringLiteral("Body"));

        // A document the table does not hold at all, and an empty pair.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Incomplete legal translation: privacy/ar has 0 of 1")));
        // With no Arabic rows for privacy the section is Indonesian, yet the title is still
        // Arabic, because titles stand in a table of their own.
        const LegalDocumentContent ar = LocalizedLegal::resolve(LegalDocumentId::privacy, QStringLiteral("ar"), t);
        QCOMPARE(ar.sections[0].body, QStringLiteral("Isi"));
        QCOMPARE(ar.title, QStringLiteral("الخصوصية"));
        // Both Arabic rows are still there, so the count, 2 of 2, shows nothing wrong. The empty
        // body has to be noticed in the section itself, and it has a warning of its own.
        t.arabic[QStringLiteral("terms")][0].body.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("terms/ar section terms_01 is empty")));
        QCOMPARE(LocalizedLegal::resolve(LegalDocumentId::terms, QStringLiteral("ar"), t).sections[0].body,
                 QStringLiteral("Isi satu"));
    }

    void otherLanguagesReadAsIndonesian()
    {
        const LegalTables t = smallTables();
        // Indonesian itself, a code without a table and a null string must give the same content.
        for (const QString &lang : {QStringLiteral("id"), QStringLiteral("fr"), QString()}) {
            const LegalDocumentContent c = LocalizedLegal::resolve(LegalDocumentId::terms, lang, t);
            QCOMPARE(c.title, QStringLiteral("Ketentuan"));
            QCOMPARE(c.sections[0].body, QStringLiteral("Isi satu"));
        }
    }

    void arabicBodiesIsolateLatinRuns_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        const QString lri(kLri), pdi(kPdi);
        QTest::newRow("e-mail") << "ar" << "راسلنا على help@zarqelin.example اليوم"
                                << "راسلنا على " + lri + "help@zarqelin.example" + pdi + " اليوم";
        QTest::newRow("address") << "ar" << "انظر https://zarqelin.example/legal?x=1 ثم"
                                 << "انظر " + lri + "https://zarqelin.example/legal?x=1" + pdi + " ثم";
        // Two runs in one text get a pair of marks each, instead of one pair reaching from the
        // first to the last with the Arabic words caught inside.
        QTest::newRow("pair") << "ar" << "الجزء 1/2 والجزء 3/4"
                              << "الجزء " + lri + "1/2" + pdi + " والجزء " + lri + "3/4" + pdi;
        QTest::newRow("plain arabic") << "ar" << "لا شيء هنا" << "لا شيء هنا";
        QTest::newRow("english") << "en" << "Write to help@zarqelin.example, page 1/2" << "Write to help@zarqelin.example, page 1/2";
        QTest::newRow("indonesian") << "id" << "Lihat https://zarqelin.example" << "Lihat https://zarqelin.example";
    }
    void arabicBodiesIsolateLatinRuns()
    {
        QFETCH(QString, language);
        QFETCH(QString, body);
        QFETCH(QString, shown);
        QCOMPARE(LocalizedLegal::displayBody(body, language), shown);
    }

    // The sheet: the sections as cards exactly where the guide has icons,
    // both close controls, and a language change while it is open.
    void theSheetShowsTheDocumentAndCloses_data()
    {
        QTest::addColumn<bool>("byIcon");
        QTest::newRow("close button") << false;
        QTest::newRow("close icon") << true;
    }
    void theSheetShowsTheDocumentAndCloses()
    {
        QFETCH(bool, byIcon);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        SheetStage stage;
        stage.resize(920, 1000);
        stage.show();
        bool closed = false;
        LegalDocumentSheet::showAiGuideline(stage.page).then([&] { closed = true; });
        // A QPointer turns null when the sheet is deleted, which the last check of this test waits
        // for.
        QPointer<LegalDocumentSheet> sheet = stage.findChild<LegalDocumentSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->id(), LegalDocumentId::guideline);
        QCOMPARE(sheet->height(), int(AdaptiveSheetGeometry::kMaxHeight * LegalDocumentSheet::kHeightShare));
        QCOMPARE(sheet->content().title, QStringLiteral("AI Use and Reference Guide"));
        const QList<QWidget *> sections = sheet->sectionWidgets();
        QCOMPARE(sections.size(), 11);
        QStringList cards;
        for (QWidget *w : sections)
            if (w->inherits("ZQCard"))
                cards << w->objectName();
        QCOMPARE(cards.size(), 8);
        QCOMPARE(cards.first(), QStringLiteral("guideline_02"));
        QCOMPARE(cards.last(), QStringLiteral("guideline_09"));

        // The sheet stays open while the language changes. The checks below ask it again for its
        // sections instead of using the earlier list, whose widgets may have been replaced.
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        QCOMPARE(sheet->content().title, QStringLiteral("دليل استخدام الذكاء الاصطناعي والمراجع"));
        QCOMPARE(sheet->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(sheet->closeButton()->text(), QStringLiteral("إغلاق"));
        QCOMPARE(sheet->sectionWidgets().size(), 11);

        QTest::mouseClick(byIcon ? static_cast<QWidget *>(sheet->closeIcon()) : sheet->closeButton(), Qt::LeftButton);
        // Closing may finish after the click has returned, so both ends are polled: first the
        // result handed to the caller, then the deletion of the sheet.
        QTRY_VERIFY(closed);
        QTRY_VERIFY(!sheet);
    }

    // In Arabic every paragraph reads right to left, also the one that opens
    // with the operator's Latin name, which keeps its own order inside it.
    void arabicParagraphsReadRightToLeft()
    {
        TestEnvironment env;
        BuildConfig c = BuildConfig::instance();
        c.operatorName = QStringLiteral("PT Ilmu Turats Nusantara");
        BuildConfig::set(c);
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        SheetStage stage;
        stage.setLayoutDirection(Qt::RightToLeft);
        stage.resize(600, 900);
        stage.show();
        LegalDocumentSheet::showPrivacyPolicy(stage.page);
        QPointer<LegalDocumentSheet> sheet = stage.findChild<LegalDocumentSheet *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        // The string is in reading order, not in screen order. Unicode's rule for a paragraph's
        // direction skips an isolated run when it looks for the first strong letter, so the Arabic
        // after the closing mark decides, not the Latin name.
        const QString opening = kLri + QStringLiteral("PT Ilmu Turats Nusantara") + kPdi + QStringLiteral("، ومقرّه");
        ZQText *first = nullptr;
        int paragraphs = 0;
        for (ZQText *text : sheet->sectionWidgets().first()->findChildren<ZQText *>()) {
            QCOMPARE(text->paragraphDirection(), Qt::RightToLeft);
            ++paragraphs;
            if (text->text().startsWith(opening))
                first = text;
        }
        QVERIFY(paragraphs >= 3); // the title and two paragraphs
        QVERIFY2(first, "the paragraph that opens with the operator's name");
        // The name opens the first line, at its right end.
        QVERIFY(first->lines().first().startsWith(opening));
        for (ZQText *text : sheet->findChildren<ZQText *>())
            QCOMPARE(text->paragraphDirection(), Qt::RightToLeft);
    }

    void theSheetsHoldTheirLayout()
    {
        TestEnvironment env;
        for (LegalDocumentId id : LocalizedLegal::kAll) {
            // The callback builds the stage inside the host it is given and returns it for
            // checking. The id is captured by value, so the callback does not depend on the loop
            // variable.
            ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(
                [id](QWidget *host) {
                    auto *stage = new SheetStage(host);
                    LegalDocumentSheet::open(stage->page, id);
                    return stage;
                },
                {QSize(600, 900), QSize(920, 1000)}));
        }
    }
};

// Starts a GUI application before the tests run, which widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(LegalDocumentsTest)
#include "legal_documents_test.moc"
