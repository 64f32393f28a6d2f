#include "models/bookmark_model.h"
#include "models/record_type_error.h"
#include "test_environment.h"

#include <QTest>

#include <ctime>

using Json = nlohmann::ordered_json;
using zq::DateTime;

namespace {

// The optional is dereferenced unchecked, so iso must be Latin-1 text that DateTime::parse
// accepts. A trailing Z makes the result a UTC date.
DateTime at(const char *iso) { return *DateTime::parse(QString::fromLatin1(iso)); }

Json parse(const QString &text) { return Json::parse(text.toStdString()); }

// Gives each of the seventeen stored keys a value, so a field lost on the way shows up in a
// comparison. The three dates differ in form: milliseconds, microseconds and UTC. An answer
// without a stored status would get unverified, so needsReview comes back only if it was really
// stored. Designated initialisers must stay in the order in which Fields declares its members.
BookmarkModel fullNote()
{
    return BookmarkModel({
        .id = QStringLiteral("3f9a"),
        .title = QStringLiteral("Hukum shalat jamak bagi musafir"),
        .agentId = QStringLiteral("fiqh_syafii"),
        .agentTitle = QStringLiteral("AI Fikih Syafi'i"),
        .fieldName = QStringLiteral("Fikih"),
        .fieldId = QStringLiteral("fiqh_vavezedaze"),
        .arabicExcerpt = QStringLiteral("الجمع بين الصلاتين"),
        .fullAnswer = QStringLiteral("## Jawaban\nBoleh menjamak dalam perjalanan."),
        .bookReference = QStringLiteral("Al-Majmu' Syarh al-Muhadzdzab"),
        .pageNumber = QStringLiteral("4/370"),
        .author = QStringLiteral("An-Nawawi"),
        .createdAt = at("2024-05-01T09:30:00.125"),
        .updatedAt = at("2024-05-02T10:00:00.000001"),
        .deletedAt = at("2024-05-03T01:00:00.000Z"),
        .documentKind = BookmarkDocumentKind::aiAnswer,
        .verificationStatus = BookmarkVerificationStatus::needsReview,
        .citations = {AnswerCitation(QStringLiteral("src-1"), 1, QStringLiteral("kutipan")),
                      AnswerCitation(QStringLiteral("src-2"), 2)},
    });
}

// ordered_json iterates in insertion order, so the list shows the order in which toJson wrote its
// keys. Plain nlohmann::json would sort them and hide a change.
QStringList keysOf(const Json &json)
{
    QStringList keys;
    for (const auto &item : json.items())
        keys << QString::fromStdString(item.key());
    return keys;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, after initTestCase. A slot with a
// matching _data slot runs once for each row, and its QFETCH names and types must match the
// columns.
class BookmarkModelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // In POSIX notation the sign is reversed: WIB-7 is seven hours ahead of UTC, so 09:30
        // local is 02:30 UTC. tzset then makes the C library read the changed variable.
        qputenv("TZ", "WIB-7");
        tzset();
    }

    void writesKeysInOrderAndReadsBackEveryField()
    {
        const BookmarkModel note = fullNote();
        const Json json = note.toJson();
        QCOMPARE(keysOf(json), QStringList({"id", "title", "agentId", "agentTitle", "fieldName", "fieldId",
                                            "arabicExcerpt", "fullAnswer", "bookReference", "pageNumber", "author",
                                            "createdAt", "updatedAt", "deletedAt", "documentKind",
                                            "verificationStatus", "citations"}));
        // Whole milliseconds are written with three fraction digits and microseconds with six, so
        // .000001 is not rounded away. The UTC date keeps its Z, and the two local ones are
        // written without a zone.
        QCOMPARE(QString::fromStdString(json.at("createdAt").get<std::string>()), QStringLiteral("2024-05-01T09:30:00.125"));
        QCOMPARE(QString::fromStdString(json.at("updatedAt").get<std::string>()),
                 QStringLiteral("2024-05-02T10:00:00.000001"));
        QCOMPARE(QString::fromStdString(json.at("deletedAt").get<std::string>()), QStringLiteral("2024-05-03T01:00:00.000Z"));
        // dump writes in insertion order, so this also fixes the order of keys inside a citation.
        // A missing excerpt is written as null, not left out.
        QCOMPARE(QString::fromStdString(json.at("citations").dump()),
                 QStringLiteral(R"([{"sourceId":"src-1","number":1,"excerpt":"kutipan"},{"sourceId":"src-2","number":2,"excerpt":null}])"));

        const BookmarkModel back = BookmarkModel::fromJson(json);
        QVERIFY(back == note);
        QVERIFY(back.deletedAt()->isUtc());
        QVERIFY(back.toJson() == json);
    }

    void textsReadBackAsWritten_data()
    {
        // U+FEFF at the start of UTF-8 text is the byte order mark, which decoders such as
        // QString::fromUtf8 drop. The rows hold it at the start, alone, doubled and inside the
        // text, so a reader that removes even one changes the text and fails.
        QTest::addColumn<QString>("text");
        QTest::newRow("leading zero-width no-break space") << QStringLiteral("\uFEFFJawaban: air musta'mal suci");
        QTest::newRow("only a zero-width no-break space") << QStringLiteral("\uFEFF");
        QTest::newRow("two of them") << QStringLiteral("\uFEFF\uFEFFالماء");
        QTest::newRow("one inside") << QStringLiteral("Air\uFEFF musta'mal");
        QTest::newRow("Arabic") << QStringLiteral("الْمَاءُ الْمُسْتَعْمَلُ طَاهِرٌ غَيْرُ مُطَهِّرٍ");
    }

    void textsReadBackAsWritten()
    {
        QFETCH(QString, text);
        BookmarkModel::Fields f;
        f.id = QStringLiteral("n1");
        f.title = text;
        f.fullAnswer = text;
        f.arabicExcerpt = text;
        const BookmarkModel note{std::move(f)};
        const Json json = note.toJson();
        const BookmarkModel back = BookmarkModel::fromJson(json);
        QCOMPARE(back.fullAnswer(), text);
        QCOMPARE(back.title(), text);
        QCOMPARE(back.arabicExcerpt(), text);
        QVERIFY(back.toJson() == json);
    }

    void absentValuesAreWrittenAsTheirStandIns()
    {
        const BookmarkModel note({.id = QStringLiteral("a"), .createdAt = at("2024-05-01T09:30:00.000")});
        const Json json = note.toJson();
        QVERIFY(json.at("author").is_null());
        QVERIFY(json.at("deletedAt").is_null());
        QVERIFY(json.at("updatedAt") == json.at("createdAt"));
        // An empty citation list leaves its key out altogether, while author and deletedAt keep
        // their keys with null.
        QVERIFY(!json.contains("citations"));
        // An absent change time comes back as the creation time; all else stays.
        const BookmarkModel back = BookmarkModel::fromJson(json);
        QCOMPARE(back.updatedAt(), std::optional<DateTime>(note.createdAt()));
        QVERIFY(!back.author() && !back.deletedAt());
        // The note in memory has changed, since updatedAt was empty and is now set. Its JSON has
        // not, because both states are written alike, so repeated saves do not drift.
        QVERIFY(back.toJson() == json);
    }

    void emptyObjectReadsWithDefaults()
    {
        TestEnvironment env;
        // The frozen clock stands at 2024-05-01T02:30:00.125 UTC and must be set before fromJson,
        // which takes a missing creation time from it.
        env.clock->freeze(QDateTime::fromMSecsSinceEpoch(1714530600125));
        const BookmarkModel note = BookmarkModel::fromJson(Json::object());
        QCOMPARE(note.id(), QString());
        QCOMPARE(note.title(), QString());
        QCOMPARE(note.fieldId(), QStringLiteral("fiqh"));
        QCOMPARE(note.createdAt().microsecondsSinceEpoch(), qint64(1714530600125000));
        QVERIFY(!note.createdAt().isUtc());
        QVERIFY(!note.updatedAt() && !note.deletedAt() && !note.author());
        QCOMPARE(note.documentKind(), BookmarkDocumentKind::aiAnswer);
        QCOMPARE(note.verificationStatus(), BookmarkVerificationStatus::unverified);
        QVERIFY(note.citations().isEmpty());
    }

    void infersKindAndStatus_data()
    {
        // A stored kind counts first if it is spelled exactly. Otherwise signs of a book or a
        // personal note decide, a book_ id going before the personal agent, and aiAnswer is what
        // remains. A readable stored status is kept; without one a book gets needsReview, a
        // personal note notApplicable and an answer unverified.
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        const int personal = int(BookmarkDocumentKind::personalNote);
        const int answer = int(BookmarkDocumentKind::aiAnswer);
        const int book = int(BookmarkDocumentKind::bookReference);
        const int na = int(BookmarkVerificationStatus::notApplicable);
        const int unverified = int(BookmarkVerificationStatus::unverified);
        const int review = int(BookmarkVerificationStatus::needsReview);
        const int verified = int(BookmarkVerificationStatus::verified);
        QTest::newRow("book id") << R"({"id":"book_tuhfah"})" << book << review;
        QTest::newRow("book field name") << R"({"fieldName":"Rujukan Kitab Fikih"})" << book << review;
        QTest::newRow("book id wins over personal agent")
            << R"({"id":"book_x","agentId":"catatan_mandiri"})" << book << review;
        QTest::newRow("personal agent") << R"({"agentId":"catatan_mandiri"})" << personal << na;
        QTest::newRow("personal field, any case") << R"({"fieldName":"CATATAN PRIBADI"})" << personal << na;
        QTest::newRow("plain answer") << R"({"id":"e3b0","agentId":"hadith"})" << answer << unverified;
        // Names are matched with their case, so PersonalNote counts as unreadable and the book_ id
        // decides. Read without case it would give a personal note.
        QTest::newRow("kind in another case falls back")
            << R"({"documentKind":"PersonalNote","id":"book_y"})" << book << review;
        QTest::newRow("unknown kind falls back") << R"({"documentKind":"essay","agentId":"catatan_mandiri"})" << personal << na;
        // The stored kind also settles the status: unverified, not the needsReview that the book_
        // id would bring.
        QTest::newRow("stored kind wins") << R"({"documentKind":"aiAnswer","id":"book_z"})" << answer << unverified;
        QTest::newRow("verified kept for a personal note")
            << R"({"agentId":"catatan_mandiri","verificationStatus":"verified"})" << personal << verified;
        QTest::newRow("unknown status follows the kind")
            << R"({"documentKind":"bookReference","verificationStatus":"Verified"})" << book << review;
        QTest::newRow("null kind and status") << R"({"documentKind":null,"verificationStatus":null})" << answer << unverified;
    }
    void infersKindAndStatus()
    {
        QFETCH(QString, json);
        QFETCH(int, kind);
        QFETCH(int, status);
        const BookmarkModel note = BookmarkModel::fromJson(parse(json));
        QCOMPARE(int(note.documentKind()), kind);
        QCOMPARE(int(note.verificationStatus()), status);
    }

    void readsDatesLeniently()
    {
        TestEnvironment env;
        env.clock->freeze(QDateTime::fromMSecsSinceEpoch(1714530600125));
        // Text that is no date is not an error: createdAt falls back to the clock and updatedAt
        // stays empty. Seconds since the epoch, written as text, are not read as a date either.
        const BookmarkModel note = BookmarkModel::fromJson(
            parse(R"({"createdAt":"kemarin","updatedAt":"1714530600","deletedAt":"2024-05-01T02:30:00Z"})"));
        QCOMPARE(note.createdAt().microsecondsSinceEpoch(), qint64(1714530600125000));
        QVERIFY(!note.updatedAt());
        QCOMPARE(note.deletedAt()->toIsoString(), QStringLiteral("2024-05-01T02:30:00.000Z"));
        // The deletion time is 02:30:00.000 UTC and the creation time, taken from the clock,
        // 02:30:00.125. The deletion is 125 ms earlier and is still chosen, so lastChange is not
        // simply the latest of the note's dates.
        QCOMPARE(note.lastChange(), *note.deletedAt());
    }

    void presentValueOfTheWrongTypeFails_data()
    {
        // Leniency covers absence, null and unreadable text, but not a value of another JSON type.
        // Each row has one such value, or an array in place of the object itself.
        QTest::addColumn<QString>("json");
        QTest::newRow("numeric id") << R"({"id":42})";
        QTest::newRow("title list") << R"({"title":["a"]})";
        QTest::newRow("bool field id") << R"({"fieldId":true})";
        QTest::newRow("numeric author") << R"({"author":7})";
        QTest::newRow("numeric created") << R"({"createdAt":1714530600125})";
        QTest::newRow("object updated") << R"({"updatedAt":{}})";
        QTest::newRow("numeric kind") << R"({"documentKind":1})";
        QTest::newRow("numeric status") << R"({"verificationStatus":0})";
        QTest::newRow("not an object") << R"(["id"])";
    }
    void presentValueOfTheWrongTypeFails()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, BookmarkModel::fromJson(parse(json)));
    }

    // A synchronisation learns a cloud note's last change without making the
    // note: the same change fromJson's note has, and nothing exactly where
    // fromJson fails or would take the creation time from the clock.
    void lastChangeWithoutMakingTheNote_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected"); // empty: nothing
        const QString created = QStringLiteral(R"("createdAt":"2024-05-01T09:30:00.125")");
        QTest::newRow("changed") << "{" + created + R"(,"updatedAt":"2024-05-02T10:00:00.000"})" << "2024-05-02T10:00:00.000";
        QTest::newRow("deleted after a change")
            << "{" + created + R"(,"updatedAt":"2024-05-02T10:00:00.000","deletedAt":"2024-05-03T01:00:00Z"})"
            << "2024-05-03T01:00:00.000Z";
        QTest::newRow("unreadable change time") << "{" + created + R"(,"updatedAt":"kemarin","deletedAt":null})"
                                                << "2024-05-01T09:30:00.125";
        // None of these stops fromJson: null counts as absent, citations of a wrong type are read
        // as none, and unknown members are passed over. lastChangeOf must not be stricter.
        QTest::newRow("null title, citations of any kind, unknown members")
            << "{" + created + R"(,"title":null,"citations":7,"legacy":{"a":[1]}})" << "2024-05-01T09:30:00.125";
        QTest::newRow("unreadable creation time") << R"({"createdAt":"kemarin","updatedAt":"2024-05-02T10:00:00.000"})" << "";
        QTest::newRow("no creation time") << R"({"updatedAt":"2024-05-02T10:00:00.000"})" << "";
        // The title has no bearing on the date, yet its type has to be checked because fromJson
        // throws on it.
        QTest::newRow("numeric title") << "{" + created + R"(,"title":42})" << "";
        QTest::newRow("numeric status") << "{" + created + R"(,"verificationStatus":0})" << "";
        QTest::newRow("list for the deletion time") << "{" + created + R"(,"deletedAt":["2024-05-03"]})" << "";
        QTest::newRow("not an object") << R"(["createdAt"])" << "";
    }
    void lastChangeWithoutMakingTheNote()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        const std::optional<DateTime> change = BookmarkModel::lastChangeOf(parse(json));
        // An empty optional becomes a null QString, which compares equal to the empty text in the
        // rows.
        QCOMPARE(change ? change->toIsoString() : QString(), expected);
        if (change)
            QCOMPARE(BookmarkModel::fromJson(parse(json)).lastChange().toIsoString(), expected);
    }

    // Dates are read straight from their UTF-8 bytes; whatever the bytes,
    // the date is the one the decoded text gives.
    void storedDateReadsAsItsDecodedText_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("written form") << QByteArray("2024-05-01T09:30:00.125");
        QTest::newRow("with an offset") << QByteArray("2024-05-03T01:00:00+07:00");
        QTest::newRow("seconds since the epoch") << QByteArray("1714530600");
        QTest::newRow("words") << QByteArray("kemarin");
        QTest::newRow("empty") << QByteArray();
        // The literal is split after the mark because a hex escape takes in as many hex digits as
        // follow, and the 2 of 2024 would become part of it.
        QTest::newRow("leading byte order mark") << QByteArray("\xEF\xBB\xBF" "2024-05-01T09:30:00.125");
        // These digits spell 2024 and take two bytes each in UTF-8, so bytes and characters no
        // longer correspond one to one.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0662\u0660\u0662\u0664-05-01T09:30:00").toUtf8();
        QTest::newRow("longer than any date") << QByteArray("2024-05-01T09:30:00.125").repeated(3);
        QTest::newRow("invalid UTF-8") << QByteArray("2024-05-01T09:30:00\xFF");
    }
    void storedDateReadsAsItsDecodedText()
    {
        QFETCH(QByteArray, utf8);
        const std::optional<DateTime> direct = BookmarkModel::storedDate(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        const std::optional<DateTime> decoded = DateTime::parse(BookmarkModel::storedText(utf8));
        QCOMPARE(direct.has_value(), decoded.has_value());
        if (direct)
            QCOMPARE(direct->toIsoString(), decoded->toIsoString());
    }

    void citationsThatDoNotParseAreDropped()
    {
        const BookmarkModel note = BookmarkModel::fromJson(parse(
            R"({"citations":[{"sourceId":"s1","number":3,"excerpt":"teks"},{"sourceId":"","number":4},)"
            R"({"sourceId":"s3","number":1.5},{"sourceId":"s4","number":"5"},"s5",{"sourceId":"s6","number":6,"excerpt":9}]})"));
        // Two of six entries remain. s1 is complete, and s6 stays without its numeric excerpt. An
        // empty sourceId, the number 1.5, a number given as text and a bare string each cost the
        // whole entry.
        QCOMPARE(note.citations().size(), 2);
        QCOMPARE(note.citations().at(0), AnswerCitation(QStringLiteral("s1"), 3, QStringLiteral("teks")));
        QCOMPARE(note.citations().at(1), AnswerCitation(QStringLiteral("s6"), 6));
        QVERIFY(BookmarkModel::fromJson(parse(R"({"citations":{"sourceId":"s1","number":1}})")).citations().isEmpty());
        QVERIFY(BookmarkModel::fromJson(parse(R"({"citations":null})")).citations().isEmpty());
    }

    void citationDisplay_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("display");
        QTest::newRow("no excerpt") << R"({"sourceId":"s","number":3})" << "Rujukan [3]";
        // An empty excerpt is shown like a missing one; otherwise the display would be a bare [3].
        QTest::newRow("empty excerpt") << R"({"sourceId":"s","number":3,"excerpt":""})" << "Rujukan [3]";
        QTest::newRow("excerpt") << R"({"sourceId":"s","number":3,"excerpt":"Al-Umm 1/20"})" << "[3] Al-Umm 1/20";
    }
    void citationDisplay()
    {
        QFETCH(QString, json);
        QFETCH(QString, display);
        const std::optional<AnswerCitation> c = AnswerCitation::tryParse(parse(json));
        QVERIFY(c.has_value());
        QCOMPARE(c->display(), display);
    }

    void citationEqualityCoversEveryField()
    {
        const AnswerCitation a(QStringLiteral("s"), 1, QStringLiteral("x"));
        QCOMPARE(a, AnswerCitation(QStringLiteral("s"), 1, QStringLiteral("x")));
        QCOMPARE(qHash(a), qHash(AnswerCitation(QStringLiteral("s"), 1, QStringLiteral("x"))));
        QVERIFY(!(a == AnswerCitation(QStringLiteral("s"), 1)));
        QVERIFY(!(a == AnswerCitation(QStringLiteral("s"), 2, QStringLiteral("x"))));
        QVERIFY(!(a == AnswerCitation(QStringLiteral("t"), 1, QStringLiteral("x"))));
        // QString() is an excerpt that is present but empty, so the two are unequal although
        // display shows them alike.
        QVERIFY(!(AnswerCitation(QStringLiteral("s"), 1, QString()) == AnswerCitation(QStringLiteral("s"), 1)));
    }

    void copyWithChangesOnlyWhatIsGiven()
    {
        const BookmarkModel note = fullNote();
        const DateTime now = at("2024-06-01T08:00:00.000");

        // The time passed in becomes the change time, and fields not named in the braces keep
        // their values. The note is already deleted, and editing leaves it so.
        const BookmarkModel edited = note.copyWith(now, {.title = QStringLiteral("Judul baru"), .fullAnswer = QStringLiteral("Isi baru")});
        QCOMPARE(edited.title(), QStringLiteral("Judul baru"));
        QCOMPARE(edited.fullAnswer(), QStringLiteral("Isi baru"));
        QCOMPARE(edited.updatedAt(), std::optional<DateTime>(now));
        QCOMPARE(edited.deletedAt(), note.deletedAt());
        QCOMPARE(edited.id(), note.id());
        QCOMPARE(edited.createdAt(), note.createdAt());
        QCOMPARE(edited.citations(), note.citations());
        QCOMPARE(edited.verificationStatus(), note.verificationStatus());

        // Leaving deletedAt out means keeping it, so removing it needs a flag of its own. Given
        // both, the flag wins.
        QVERIFY(!note.copyWith(now, {.deletedAt = now, .clearDeletedAt = true}).deletedAt());
        QCOMPARE(note.copyWith(now, {.deletedAt = now}).deletedAt(), std::optional<DateTime>(now));
        QCOMPARE(note.copyWith(now).title(), note.title());
        // The original is unchanged.
        QCOMPARE(note.title(), QStringLiteral("Hukum shalat jamak bagi musafir"));
    }

    void travelsAsAVariant()
    {
        // QVariant::value returns a default-made object when the types do not match, so comparing
        // with a note full of values also catches a failed conversion.
        const QVariant v = QVariant::fromValue(fullNote());
        QCOMPARE(QString::fromLatin1(v.metaType().name()), QStringLiteral("BookmarkModel"));
        QVERIFY(v.value<BookmarkModel>() == fullNote());
    }
};

// Runs under a QCoreApplication, since nothing here needs a display. The moc output is included
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(BookmarkModelTest)
#include "bookmark_model_test.moc"
