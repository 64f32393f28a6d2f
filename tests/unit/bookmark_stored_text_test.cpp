/*
 * Holds the direct reader and writer of a stored note to the general JSON path, which serves as
 * the reference. A read row carries a text and two expectations: whether the direct reader takes
 * it, and whether it is byte for byte what the general writer would produce. That text goes
 * through read() alone and through readDeferred() inside a list, and both results are compared
 * with generalRead(). The write test runs the other way: the direct writer's bytes must equal
 * those of generalText() and then read back as canonical. Most read rows come from changed(),
 * which edits one canonical text, so a failing row points at the edited spot.
 */
#include "models/bookmark_stored_text.h"
#include "models/record_type_error.h"
#include "services/scoped_json_list_store.h"

#include <QTest>

#include <cstring>
#include <ctime>

using Json = nlohmann::ordered_json;
using zq::DateTime;

namespace {

// The parse result is dereferenced unchecked, so the literal has to be a date that DateTime can
// parse.
DateTime when(const char *iso) { return *DateTime::parse(QString::fromLatin1(iso)); }

// A note as the writer leaves it; the rows below change its text.
const QByteArray kWritten =
    "{\"id\":\"n1\",\"title\":\"Judul\",\"agentId\":\"fiqh_syafii\",\"agentTitle\":\"AI Fikih\","
    "\"fieldName\":\"Fikih\",\"fieldId\":\"fiqh_x\",\"arabicExcerpt\":\"\xD9\x86\xD9\x88\xD8\xB1\","
    "\"fullAnswer\":\"Baris satu\\nBaris dua\",\"bookReference\":\"\",\"pageNumber\":\"\",\"author\":null,"
    "\"createdAt\":\"2024-05-01T09:30:00.125\",\"updatedAt\":\"2024-05-02T10:00:00.000\",\"deletedAt\":null,"
    "\"documentKind\":\"aiAnswer\",\"verificationStatus\":\"unverified\"}";

// Every occurrence of from is replaced, so a pattern should occur once in kWritten. "}" qualifies
// because the note has a single closing brace, which lets rows add members at the end by replacing
// it. An empty from appends instead: changed("", " ") gives the note followed by a space.
QByteArray changed(const QByteArray &from, const QByteArray &to)
{
    QByteArray text = kWritten;
    if (from.isEmpty())
        return text + to;
    // Without a match, replace() would return the note unchanged and the row would quietly test
    // the wrong text.
    Q_ASSERT(text.contains(from));
    return text.replace(from, to);
}

// These bytes define what canonical means in the tests: a text is the writer's own when reading it
// and passing the note through here gives it back.
QByteArray generalText(const BookmarkModel &note) { return QByteArray::fromStdString(list_store_detail::encodeCompact(note.toJson())); }

// What the general path makes of one stored object: nothing when it cannot
// read it.
std::optional<BookmarkModel> generalRead(const QByteArray &text)
{
    const Json object = list_store_detail::parseElement(std::string_view(text.constData(), std::size_t(text.size())));
    if (object.is_discarded())
        return std::nullopt;
    // Well-formed JSON can still hold a member of the wrong type. That failure ends in nullopt
    // just as a syntax error does, so callers have one case to test.
    try {
        return BookmarkModel::fromJson(object);
    } catch (const RecordTypeError &) {
        return std::nullopt;
    }
}

QString withUnits(std::initializer_list<char16_t> units)
{
    QString out;
    for (char16_t u : units)
        out.append(QChar(u));
    return out;
}

BookmarkModel::Fields plainFields()
{
    // Designated initialisers must keep the order in which Fields declares its members. Members
    // not named here take their defaults, and each caller changes its own copy.
    return {
        .id = QStringLiteral("3f9a"),
        .title = QStringLiteral("Hukum shalat jamak bagi musafir"),
        .agentId = QStringLiteral("fiqh_syafii"),
        .agentTitle = QStringLiteral("AI Fikih Syafi'i"),
        .fieldName = QStringLiteral("Fikih"),
        .fieldId = QStringLiteral("fiqh_vavezedaze"),
        .arabicExcerpt = QStringLiteral("الجمع بين الصلاتين"),
        .fullAnswer = QStringLiteral("## Jawaban\nBoleh menjamak dalam perjalanan."),
        .createdAt = when("2024-05-01T09:30:00.125"),
    };
}

} // namespace


// Qt Test finds the private slots through the meta-object and runs each test once for every row of
// the slot with the same name plus _data.
class BookmarkStoredTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The sign in a POSIX TZ value is reversed, so WIB-7 lies seven hours east of UTC. Fixing
        // the zone keeps the local times in the rows independent of the machine.
        qputenv("TZ", "WIB-7");
        // Makes the C library take up the new TZ value before a test converts a time.
        tzset();
    }

    // Whatever the direct reader takes, it reads as the general reader does,
    // and calls its text the writer's exactly when the general writer gives
    // it back byte for byte.
    void readsAsTheGeneralReader_data()
    {
        // A row with handled false says nothing about the general reader, because the test returns
        // before asking it. Its canonical value is then unused and given as false.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("canonical");

        QTest::newRow("as written") << kWritten << true << true;
        // The writer uses the short form where JSON has one and four lower-case hex digits for the
        // other control characters.
        QTest::newRow("escapes the writer uses")
            << changed("\"Judul\"", "\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\\u001f\\u0000\"") << true << true;
        QTest::newRow("upper-case hex escape") << changed("\"Judul\"", "\"a\\u001Fb\"") << true << false;
        QTest::newRow("escaped slash") << changed("\"Judul\"", "\"a\\/b\"") << true << false;
        QTest::newRow("escaped letter") << changed("\"Judul\"", "\"\\u004audul\"") << true << false;
        QTest::newRow("escaped newline spelt out") << changed("\"Judul\"", "\"a\\u000ab\"") << true << false;
        QTest::newRow("escaped pair outside the BMP") << changed("\"Judul\"", "\"\\ud83d\\ude00\"") << true << false;
        QTest::newRow("raw text outside the BMP, U+2028, U+FFFF")
            << changed("\"Judul\"", "\"\xF0\x9F\x98\x80 \xE2\x80\xA8 \xEF\xBF\xBF\"") << true << true;
        // Inside a string these three bytes are text. A decoder that took them for a byte order
        // mark would drop them and the note would no longer match.
        QTest::newRow("leading U+FEFF") << changed("\"Judul\"", "\"\xEF\xBB\xBFJudul\"") << true << true;
        QTest::newRow("lone high surrogate") << changed("\"Judul\"", "\"a\\ud800b\"") << false << false;
        QTest::newRow("low surrogate first") << changed("\"Judul\"", "\"\\udc00\\ud800\"") << false << false;
        // C0 AF spreads the slash, 2F, over two bytes, and UTF-8 permits only the shortest form.
        QTest::newRow("overlong UTF-8") << changed("\"Judul\"", "\"\xC0\xAF\"") << false << false;
        // ED A0 80 would decode to U+D800, which UTF-8 may not encode.
        QTest::newRow("UTF-8 of a surrogate") << changed("\"Judul\"", "\"\xED\xA0\x80\"") << false << false;
        // D9 opens a two-byte sequence, but the closing quote follows where the second byte
        // belongs.
        QTest::newRow("cut UTF-8") << changed("\"Judul\"", "\"\xD9\"") << false << false;
        // The literal is split because a hex escape takes in all hex digits that follow: \x01b
        // would be the single byte 1B.
        QTest::newRow("raw control character") << changed("\"Judul\"", "\"a\x01" "b\"") << false << false;
        QTest::newRow("unknown escape") << changed("\"Judul\"", "\"a\\xb\"") << false << false;
        QTest::newRow("spaces between members") << changed(",\"title\"", ", \"title\" ") << true << false;
        QTest::newRow("space after the object") << changed("", " ") << true << false;
        QTest::newRow("members in another order")
            << changed("\"id\":\"n1\",\"title\":\"Judul\"", "\"title\":\"Judul\",\"id\":\"n1\"") << true << false;
        QTest::newRow("escaped member name") << changed("\"title\":", "\"t\\u0069tle\":") << true << false;
        QTest::newRow("no change time") << changed("\"updatedAt\":\"2024-05-02T10:00:00.000\",", "") << true << false;
        QTest::newRow("author given") << changed("\"author\":null", "\"author\":\"An-Nawawi\"") << true << true;
        QTest::newRow("deleted, UTC") << changed("\"deletedAt\":null", "\"deletedAt\":\"2024-05-03T01:00:00.000Z\"") << true << true;
        // 02:30 UTC is 09:30 in the zone set above. The six fraction digits are kept because the
        // microseconds are not zero; the .125000 of the next row comes back as .125.
        QTest::newRow("UTC with microseconds")
            << changed("2024-05-01T09:30:00.125", "2024-05-01T02:30:00.125456Z") << true << true;
        QTest::newRow("microseconds of zero") << changed("2024-05-01T09:30:00.125", "2024-05-01T09:30:00.125000") << true << false;
        QTest::newRow("date in another form") << changed("2024-05-01T09:30:00.125", "2024-05-01 09:30") << true << false;
        QTest::newRow("unreadable change time") << changed("2024-05-02T10:00:00.000", "kemarin") << true << false;
        QTest::newRow("null change time") << changed("\"2024-05-02T10:00:00.000\"", "null") << true << false;
        // The creation time is required: unreadable or missing, it makes the direct reader refuse
        // the note. The change time may be unreadable, missing or null, and the note is still
        // read.
        QTest::newRow("unreadable creation time") << changed("2024-05-01T09:30:00.125", "kemarin") << false << false;
        QTest::newRow("no creation time") << changed("\"createdAt\":\"2024-05-01T09:30:00.125\",", "") << false << false;
        // A null title is accepted but not written back as null, so the text is not canonical. The
        // author differs, since its null is part of the canonical text.
        QTest::newRow("null title") << changed("\"Judul\"", "null") << true << false;
        QTest::newRow("null field id") << changed("\"fiqh_x\"", "null") << true << false;
        // Both null and "" come back as they were, so the reader has to keep the two apart.
        QTest::newRow("null author's stand-in kept") << changed("\"author\":null", "\"author\":\"\"") << true << true;
        // An unknown kind does not stop the read, but the note no longer holds the word, so
        // writing gives another text. An unknown status behaves the same way.
        QTest::newRow("unknown kind") << changed("\"aiAnswer\"", "\"essay\"") << true << false;
        QTest::newRow("kind of a book card") << changed("\"aiAnswer\"", "\"bookReference\"") << true << true;
        QTest::newRow("unknown status") << changed("\"unverified\"", "\"checked\"") << true << false;
        QTest::newRow("number for a text") << changed("\"Judul\"", "42") << false << false;
        QTest::newRow("true for a text") << changed("\"Judul\"", "true") << false << false;
        // The direct reader refuses members it does not know and members that occur twice, even
        // though the text is valid JSON.
        QTest::newRow("unknown member") << changed("}", ",\"legacy\":42.0}") << false << false;
        QTest::newRow("repeated member") << changed("}", ",\"title\":\"Lagi\"}") << false << false;
        // Citations are canonical as the last member, without spaces and with whole numbers; the
        // rows after this one break these conditions one at a time.
        QTest::newRow("citations as written")
            << changed("}", ",\"citations\":[{\"sourceId\":\"s1\",\"number\":42,\"excerpt\":null},"
                            "{\"sourceId\":\"s2\",\"number\":2,\"excerpt\":\"\\\"kutipan\\\"\"}]}")
            << true << true;
        QTest::newRow("citation number 42.0")
            << changed("}", ",\"citations\":[{\"sourceId\":\"s1\",\"number\":42.0,\"excerpt\":null}]}") << true << false;
        QTest::newRow("citation with spaces")
            << changed("}", ",\"citations\":[ {\"sourceId\":\"s1\",\"number\":1,\"excerpt\":null}]}") << true << false;
        // The writer leaves the member out when there are no citations, so neither [] nor null is
        // its own spelling.
        QTest::newRow("empty citations") << changed("}", ",\"citations\":[]}") << true << false;
        QTest::newRow("null citations") << changed("}", ",\"citations\":null}") << true << false;
        QTest::newRow("citations before the end")
            << changed("\"author\":null", "\"citations\":[{\"sourceId\":\"s1\",\"number\":1,\"excerpt\":null}],\"author\":null")
            << true << false;
        // The brackets balance, but seventy arrays inside the object make 71 levels.
        QTest::newRow("citations nested too deep")
            << changed("}", ",\"citations\":" + QByteArray(70, '[') + QByteArray(70, ']') + "}") << false << false;
        QTest::newRow("citations not closed") << changed("}", ",\"citations\":[{\"sourceId\":\"s1\"]}") << false << false;
        QTest::newRow("text after the object") << changed("", "x") << false << false;
        QTest::newRow("cut short") << kWritten.chopped(1) << false << false;
        QTest::newRow("empty object") << QByteArray("{}") << false << false;
        QTest::newRow("not an object") << QByteArray("[1]") << false << false;
    }
    void readsAsTheGeneralReader()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, handled);
        QFETCH(bool, canonical);
        const std::optional<BookmarkStoredText::Read> direct =
            BookmarkStoredText::read(std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(direct.has_value(), handled);
        // The same text inside a list, its texts read when first asked for.
        const QByteArray list = "[{\"id\":\"before\"}," + text + ",{}]";
        // The offset must equal the length of the prefix used in the list, 17 bytes here. With a
        // neighbour on each side, the reader has to keep to the given range: the row cut short
        // must not go on into the following ",{}]".
        const qsizetype at = qsizetype(std::strlen("[{\"id\":\"before\"},"));
        std::optional<BookmarkStoredText::Read> deferred = BookmarkStoredText::readDeferred(list, at, text.size());
        QCOMPARE(deferred.has_value(), handled);
        if (!direct)
            return;
        const std::optional<BookmarkModel> general = generalRead(text);
        // The direct reader must not accept a text that the general one refuses.
        QVERIFY(general);
        QVERIFY(direct->note.fields() == general->fields());
        QCOMPARE(generalText(direct->note), generalText(*general));
        QCOMPARE(direct->note.createdAt().isUtc(), general->createdAt().isUtc());
        // This ties the flag to what the general writer really does; the next line ties it to the
        // row, so a change that moves both together still shows.
        QCOMPARE(direct->canonical, generalText(*general) == text);
        QCOMPARE(direct->canonical, canonical);

        QCOMPARE(deferred->canonical, canonical);
        // The copy is taken before any text of the deferred note has been asked for. It must then
        // give the right values by itself, and the original must still do so after the copy has
        // been read.
        const BookmarkModel copy = deferred->note;
        QCOMPARE(copy.id(), general->id());
        QCOMPARE(copy.lastChange(), general->lastChange());
        QCOMPARE(copy.sortTime(), general->sortTime());
        QCOMPARE(copy.isDeleted(), general->isDeleted());
        QVERIFY(copy.citations() == general->citations());
        QCOMPARE(copy.title(), general->title());
        QVERIFY(deferred->note.fields() == general->fields());
        QCOMPARE(generalText(deferred->note), generalText(*general));
        QVERIFY(deferred->note == *general);
    }

    // The direct writer gives the general writer's bytes, whatever the texts
    // hold, and what it writes reads back as the writer's own text.
    void writesAsTheGeneralWriter_data()
    {
        QTest::addColumn<BookmarkModel>("note");
        // The row stores its own model, so changing f afterwards builds the next row without
        // touching this one.
        BookmarkModel::Fields f = plainFields();
        QTest::newRow("plain") << BookmarkModel(f);

        f.author = QStringLiteral("An-Nawawi (w. 676 H)");
        f.bookReference = QStringLiteral("Al-Majmu' Syarh al-Muhadzdzab");
        f.pageNumber = QStringLiteral("4/370");
        f.updatedAt = when("2024-05-02T10:00:00.000001");
        f.documentKind = BookmarkDocumentKind::bookReference;
        f.verificationStatus = BookmarkVerificationStatus::needsReview;
        // The excerpt needs escaping for both its quotes and its backslash. The second number is
        // the smallest 64-bit integer, written as a subtraction because 9223372036854775808 does
        // not fit a signed literal.
        f.citations = {AnswerCitation(QStringLiteral("src-1"), 1, QStringLiteral("kutipan \"langsung\" \\ نور")),
                       AnswerCitation(QStringLiteral("src-2"), -9223372036854775807LL - 1)};
        QTest::newRow("every member") << BookmarkModel(f);

        BookmarkModel::Fields controls = plainFields();
        // Covers all 32 characters that JSON requires to be escaped, U+0000 included, so the
        // writers must go by length and not stop at a zero.
        for (char16_t u = 0; u < 0x20; ++u)
            controls.title.append(QChar(u));
        controls.title.append(QChar(0x7F));
        controls.fullAnswer = QStringLiteral("\"dikutip\" \\ garis/miring \u2028 \uFFFF");
        QTest::newRow("control characters, quotes, slashes") << BookmarkModel(controls);

        BookmarkModel::Fields surrogates = plainFields();
        surrogates.title = withUnits({u'a', 0xD800, u'b'});
        // Only the middle D83D DE00 forms a pair, U+1F600. Around it stand a low surrogate at the
        // start, a second low one after the pair and a high one with nothing after it.
        surrogates.fullAnswer = withUnits({0xDC00, 0xD83D, 0xDE00, 0xDE00, 0xD83D});
        surrogates.author = withUnits({0xDBFF});
        QTest::newRow("lone surrogates") << BookmarkModel(surrogates);

        BookmarkModel::Fields wide = plainFields();
        wide.title = QStringLiteral("\uFEFF😀 𝔸 نور");
        wide.id = QString();
        wide.fieldId = QString();
        wide.author = QString();
        wide.createdAt = when("2024-05-01T02:30:00.125456Z");
        wide.deletedAt = when("2024-05-03T01:00:00Z");
        wide.documentKind = BookmarkDocumentKind::personalNote;
        wide.verificationStatus = BookmarkVerificationStatus::notApplicable;
        QTest::newRow("outside the BMP, U+FEFF first, UTC, empty texts") << BookmarkModel(wide);
        QTest::newRow("tombstone") << BookmarkModel(wide).tombstone();
    }
    void writesAsTheGeneralWriter()
    {
        QFETCH(BookmarkModel, note);
        std::string text;
        BookmarkStoredText::write(note, text);
        const QByteArray written = QByteArray::fromStdString(text);
        QCOMPARE(written, generalText(note));

        const std::optional<BookmarkStoredText::Read> back = BookmarkStoredText::read(text);
        QVERIFY(back);
        QVERIFY(back->canonical);
        // Bytes are compared instead of fields because a lone surrogate has no UTF-8 form and
        // cannot come back as the unit it was.
        QCOMPARE(generalText(back->note), written);
    }
};

QTEST_GUILESS_MAIN(BookmarkStoredTextTest)
#include "bookmark_stored_text_test.moc"
