#include "core/note_text.h"
#include "models/bookmark_model.h"
#include "sample_notes.h"
#include "test_environment.h"
#include "widgets/notes/bookmark_cards.h"
#include "widgets/notes/note_list_model.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

class NoteTextTest : public QObject {
    Q_OBJECT

private slots:
    void directionEstimates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("editorRtl");
        QTest::addColumn<bool>("readerRtl");
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("arabic") << QStringLiteral("أقسام المياه") << true << true;
        // Two of five is exactly 40 %: not more, so left to right.
        QTest::newRow("2 of 5 arabic") << QStringLiteral("باب المياه in Matn Shuja") << false << false;
        QTest::newRow("3 of 5 arabic") << QStringLiteral("كتاب الطهارة قسم Matn Shuja") << true << true;
        // Plain web addresses are left out by the editor, counted by the reader.
        QTest::newRow("http words") << QStringLiteral("http://a.example http://b.example قال") << true << false;
        QTest::newRow("https counts") << QStringLiteral("https://a.example https://b.example قال") << false << false;
        QTest::newRow("digits only") << QStringLiteral("918 هـ") << true << true;
        // The first strong letter decides a mixed word.
        QTest::newRow("mixed word") << QStringLiteral("123قال abc") << true << true;
    }
    void directionEstimates()
    {
        QFETCH(QString, text);
        QFETCH(bool, editorRtl);
        QFETCH(bool, readerRtl);
        QCOMPARE(NoteText::isRtlForEditor(text), editorRtl);
        QCOMPARE(NoteText::isRtlByWords(text), readerRtl);
    }

    void titleFromBodyKeepsWholeCharacters_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("title");
        const QString fifty(50, QLatin1Char('a'));
        QTest::newRow("exactly 50") << fifty << fifty;
        QTest::newRow("60") << QString(60, QLatin1Char('b')) << QString(50, QLatin1Char('b')) + QStringLiteral("...");
        // An emoji is two UTF-16 units: the limit would split it after 49.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x9A"); // U+1F4DA books
        QTest::newRow("surrogate at the cut") << QString(49, QLatin1Char('a')) + emoji + QStringLiteral("tail")
                                              << QString(49, QLatin1Char('a')) + QStringLiteral("...");
        QTest::newRow("surrogate before the cut") << QString(48, QLatin1Char('a')) + emoji + QStringLiteral("tail")
                                                  << QString(48, QLatin1Char('a')) + emoji + QStringLiteral("...");
    }
    void titleFromBodyKeepsWholeCharacters()
    {
        QFETCH(QString, body);
        QFETCH(QString, title);
        const QString made = NoteText::titleFromBody(body);
        QCOMPARE(made, title);
        QVERIFY(made.isValidUtf16());
    }

    void disciplinesAndCategories()
    {
        const QList<BookmarkModel> notes = SampleNotes::all();
        QCOMPARE(BookmarkCards::discipline(SampleNotes::fiqhAnswer()), QStringLiteral("Fikih Syafi'i"));
        // A personal note's field names the notes, so its assistant title wins.
        QCOMPARE(BookmarkCards::discipline(SampleNotes::personalNote()), QStringLiteral("Catatan Pribadi"));
        BookmarkModel::Fields bare;
        bare.bookReference = QStringLiteral("Fath al-Qarib");
        QCOMPARE(BookmarkCards::discipline(BookmarkModel(bare)), QStringLiteral("Kitab"));
        bare.bookReference.clear();
        bare.fieldName = QStringLiteral("Catatan Harian");
        QCOMPARE(BookmarkCards::discipline(BookmarkModel(bare)), QStringLiteral("Catatan"));

        QCOMPARE(BookmarkCards::categories({}), BookmarkCards::fixedCategories());
        const QStringList categories = BookmarkCards::categories(notes);
        QCOMPARE(categories.first(), QStringLiteral("Semua"));
        QCOMPARE(categories.size(), QSet<QString>(categories.begin(), categories.end()).size());
        QVERIFY(categories.contains(QStringLiteral("Tafsir")));
    }

    // Each note counts by its own discipline, however many share an
    // assistant or have none: the distinct ones in order of first appearance.
    void categoriesInOrderOfFirstAppearance()
    {
        const auto note = [](const QString &assistant, const QString &field, const QString &book = QString()) {
            BookmarkModel::Fields f;
            f.agentTitle = assistant;
            f.fieldName = field;
            f.bookReference = book;
            return BookmarkModel(f);
        };
        const QList<BookmarkModel> notes{
            note(QStringLiteral("AI Fikih Syafi'i"), QStringLiteral("Fikih")),
            note(QString(), QStringLiteral("Hadis")),
            note(QString(), QString(), QStringLiteral("Fath al-Qarib")),
            note(QStringLiteral("ai Fikih Syafi'i"), QStringLiteral("Hadis")),
            note(QString(), QStringLiteral("Tafsir")),
            note(QString(), QStringLiteral("Catatan Harian")),
            note(QStringLiteral("AI Fikih Syafi'i"), QStringLiteral("Tafsir")),
            note(QString(), QStringLiteral("Hadis")),
        };
        const QStringList expected{QStringLiteral("Semua"), QStringLiteral("Fikih Syafi'i"), QStringLiteral("Hadis"),
                                   QStringLiteral("Kitab"), QStringLiteral("Tafsir"), QStringLiteral("Catatan")};
        QCOMPARE(BookmarkCards::categories(notes), expected);
    }

    // Diacritics and tatweel in the text do not break a match, and the
    // highlighted run covers them.
    void highlightSpansDiacritics()
    {
        const QString text = QStringLiteral("شروط الصَّلَاةِ ثمانية");
        const auto ranges = BookmarkCards::highlightRanges(text, QStringLiteral("الصلاة"));
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(text.mid(ranges[0].first, ranges[0].second), QStringLiteral("الصَّلَاة"));
        QCOMPARE(BookmarkCards::highlightRanges(QStringLiteral("a+b (c)"), QStringLiteral("+b (")).size(), 1);
        QVERIFY(BookmarkCards::highlightRanges(text, QStringLiteral("   ")).isEmpty());
    }

    void snippetTakesTheMatchingLine()
    {
        const QString body = QStringLiteral("# Judul\n\nBaris pertama\n> Syarat **salat** ada delapan\nPenutup");
        QCOMPARE(BookmarkCards::snippetFor(body, QString()), QStringLiteral("Judul"));
        QCOMPARE(BookmarkCards::snippetFor(body, QStringLiteral("SALAT")), QStringLiteral("Syarat salat ada delapan"));
        QCOMPARE(BookmarkCards::snippetFor(body, QStringLiteral("zakat")), QStringLiteral("Judul"));
    }

    void filterIsArabicInsensitiveAndKeepsOrder_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        const QString fiqh = SampleNotes::fiqhAnswer().id();
        const QString arabic = SampleNotes::arabicNote().id();
        const QString book = SampleNotes::bookCard().id();
        QTest::newRow("all") << QStringLiteral("Semua") << QString() << QStringList{};
        // Typed without the shadda the note writes.
        QTest::newRow("arabic plain") << QStringLiteral("Semua") << QStringLiteral("المشمس") << QStringList{arabic};
        QTest::newRow("latin any case") << QStringLiteral("Semua") << QStringLiteral("MATAN ABI") << QStringList{fiqh};
        QTest::newRow("category") << QStringLiteral("Fikih Syafi'i") << QString() << QStringList{fiqh, book};
        QTest::newRow("category and query") << QStringLiteral("Fikih Syafi'i") << QStringLiteral("فتح القريب")
                                            << QStringList{book};
        QTest::newRow("nothing") << QStringLiteral("Semua") << QStringLiteral("zakat fitrah") << QStringList{};
    }
    void filterIsArabicInsensitiveAndKeepsOrder()
    {
        QFETCH(QString, category);
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        TestEnvironment env;
        NoteListModel model;
        model.setNotes(SampleNotes::all());
        model.setFilter(category, query);
        if (category == QLatin1String("Semua") && query.isEmpty()) {
            QCOMPARE(model.shownCount(), SampleNotes::all().size());
            return;
        }
        QCOMPARE(model.shownIds(), ids);
        QCOMPARE(model.rowCount(), ids.size());
    }

    // A query typed letter by letter, corrected, changed and moved to another
    // category finds at every step what a fresh list finds with that filter.
    void typedQueryFindsWhatAFreshSearchFinds()
    {
        TestEnvironment env;
        const QString all = QStringLiteral("Semua");
        const QString fiqh = QStringLiteral("Fikih Syafi'i");
        const QList<std::pair<QString, QString>> steps{
            {all, QStringLiteral("م")},        {all, QStringLiteral("ما")},       {all, QStringLiteral("الم")},
            {all, QStringLiteral("المش")},     {all, QStringLiteral("المشمس")},   {all, QStringLiteral("المش")},
            {all, QStringLiteral("m")},        {all, QStringLiteral("ma")},       {all, QStringLiteral("MATAN")},
            {all, QStringLiteral(" matan ")},  {all, QStringLiteral("matan abi")}, {fiqh, QStringLiteral("matan abi")},
            {fiqh, QStringLiteral("ف")},       {fiqh, QStringLiteral("فتح")},     {all, QStringLiteral("فتح")},
            {all, QStringLiteral("فتح x")},    {all, QString()},                  {fiqh, QString()},
            {all, QStringLiteral("أ")},        {all, QStringLiteral("ا")},
        };
        NoteListModel typed;
        typed.setNotes(SampleNotes::all());
        for (const auto &[category, query] : steps) {
            typed.setFilter(category, query);
            NoteListModel fresh;
            fresh.setNotes(SampleNotes::all());
            fresh.setFilter(category, query);
            QVERIFY2(typed.shownIds() == fresh.shownIds(), qPrintable(category + QLatin1Char('|') + query));
        }
        // New notes while a query stands are searched in full.
        typed.setFilter(all, QStringLiteral("المشمس"));
        typed.setNotes({SampleNotes::arabicNote(), SampleNotes::fiqhAnswer()});
        QCOMPARE(typed.shownIds(), QStringList{SampleNotes::arabicNote().id()});
        typed.setFilter(all, QStringLiteral("المشمسة"));
        QCOMPARE(typed.shownCount(), 0);
    }

    // The search texts of a long list are prepared on the worker pool; a
    // search typed before they arrive finds exactly what a search over ready
    // texts finds, and their arrival changes nothing.
    void searchBeforeTheSearchTextsAreReady_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("turnsFirst");
        const QString all = QStringLiteral("Semua");
        QTest::newRow("arabic, at once") << all << QStringLiteral("المشمس") << 0;
        QTest::newRow("arabic with hamza, after a turn") << all << QStringLiteral("أحكام") << 1;
        QTest::newRow("latin, after two turns") << all << QStringLiteral("fathul qarib") << 2;
        QTest::newRow("category and query, at once") << QStringLiteral("Fikih Syafi'i") << QStringLiteral("MATAN") << 0;
        QTest::newRow("nothing, after a turn") << all << QStringLiteral("zakat fitrah") << 1;
    }
    void searchBeforeTheSearchTextsAreReady()
    {
        QFETCH(QString, category);
        QFETCH(QString, query);
        QFETCH(int, turnsFirst);
        TestEnvironment env;
        const QList<BookmarkModel> notes = SampleNotes::generated(6000);

        NoteListModel ready;
        QSignalSpy prepared(&ready, &NoteListModel::searchTextsPrepared);
        ready.setNotes(notes);
        QVERIFY(prepared.wait(10000));
        QVERIFY(ready.searchTextsReady());
        ready.setFilter(category, query);

        NoteListModel early;
        early.setNotes(notes);
        QVERIFY(!early.searchTextsReady()); // they come back in a later turn
        for (int i = 0; i < turnsFirst; ++i)
            QCoreApplication::processEvents();
        early.setFilter(category, query);
        QCOMPARE(early.shownIds(), ready.shownIds());
        // What the worker prepared fills in around what the search prepared,
        // and changes nothing.
        QTRY_VERIFY_WITH_TIMEOUT(early.searchTextsReady(), 10000);
        early.setFilter(category, QString());
        early.setFilter(category, query);
        QCOMPARE(early.shownIds(), ready.shownIds());
    }

    // Notes set again while the texts of the ones before are still being
    // prepared: the older texts, arriving late, are not taken for the new
    // notes, which are in another order.
    void notesSetAgainWhileTheirTextsArePrepared_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("arabic") << QStringLiteral("المشمس");
        QTest::newRow("latin") << QStringLiteral("fathul qarib");
    }
    void notesSetAgainWhileTheirTextsArePrepared()
    {
        QFETCH(QString, query);
        TestEnvironment env;
        const QList<BookmarkModel> first = SampleNotes::generated(6000);
        QList<BookmarkModel> second = first;
        std::reverse(second.begin(), second.end());
        second.remove(0, 1500);

        NoteListModel fresh;
        fresh.setNotes(second);
        fresh.setFilter(QStringLiteral("Semua"), query);

        NoteListModel replaced;
        QSignalSpy prepared(&replaced, &NoteListModel::searchTextsPrepared);
        replaced.setNotes(first);
        replaced.setNotes(second);
        QTRY_VERIFY_WITH_TIMEOUT(replaced.searchTextsReady(), 10000);
        // Whatever the first notes' texts did when they came back, they were
        // dropped: only the second notes' texts count as prepared.
        QTest::qWait(200);
        QCOMPARE(prepared.count(), 1);
        replaced.setFilter(QStringLiteral("Semua"), query);
        QVERIFY(fresh.shownCount() > 0);
        QCOMPARE(replaced.shownIds(), fresh.shownIds());
    }

    // The search text of a note with full vowel marks is found by a query
    // typed without them.
    void vowelledTextFoundWithoutVowels()
    {
        TestEnvironment env;
        BookmarkModel::Fields f;
        f.id = QStringLiteral("note_v");
        f.fullAnswer = QStringLiteral("قَالَ المُصَنِّفُ: وَالمِيَاهُ الَّتِي يَجُوزُ التَّطْهِيرُ بِهَا سَبْعٌ");
        NoteListModel model;
        model.setNotes({BookmarkModel(f)});
        model.setFilter(QStringLiteral("Semua"), QStringLiteral("التطهير"));
        QCOMPARE(model.shownCount(), 1);
        model.setFilter(QStringLiteral("Semua"), QStringLiteral("الوضوء"));
        QCOMPARE(model.shownCount(), 0);
    }
};

QTEST_MAIN(NoteTextTest)
#include "note_text_test.moc"
