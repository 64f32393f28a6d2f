// The stored notes list of one user, as the preferences store holds it. The
// notes service reads it, adds a note and deletes one; the list is read back
// after each step by a second reader of the same form.
//
// Properties: a value that cannot be read is kept, unchanged, under its backup
// key and reads as an empty list; a readable list keeps every note through an
// add and a delete (deleted notes as tombstones); what the service writes reads back to the same notes; no
// other stored value changes. A note's text read or written directly gives
// what the general reader and writer give.

#include "fake_preferences_store.h"
#include "fuzz_support.h"
#include "models/bookmark_model.h"
#include "models/bookmark_stored_text.h"
#include "models/record_type_error.h"
#include "services/bookmark_service.h"
#include "services/scoped_json_list_store.h"

#include <QHash>

namespace {

using Json = nlohmann::ordered_json;

const QString kUser = QStringLiteral("web_reader@example.com");

ScopedJsonListStore<BookmarkModel> listReader()
{
    return ScopedJsonListStore<BookmarkModel>(&BookmarkModel::fromJson,
                                              [](const BookmarkModel &note) { return note.toJson(); });
}

QList<BookmarkModel> readList(const QString &key)
{
    return Fuzz::finish(listReader().read(key));
}

QString dumpOf(const BookmarkModel &note)
{
    return QString::fromStdString(note.toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The notes as the store writes them: equal lists write equal texts.
QStringList written(const QList<BookmarkModel> &notes)
{
    QStringList out;
    for (const BookmarkModel &note : notes)
        out << dumpOf(note);
    return out;
}

BookmarkModel freshNote()
{
    BookmarkModel::Fields f;
    f.id = QStringLiteral("fuzz-new-note");
    f.title = QStringLiteral("Catatan baru");
    f.fullAnswer = QStringLiteral("Isi catatan");
    f.createdAt = zq::DateTime::fromMicrosecondsSinceEpoch(1714550400000000, true);
    f.documentKind = BookmarkDocumentKind::personalNote;
    f.verificationStatus = BookmarkVerificationStatus::notApplicable;
    return BookmarkModel(std::move(f));
}

// One stored object's text: what the direct reader takes reads as the
// general reader reads it, and is called the writer's own exactly when it is.
void checkDirectRead(std::string_view element)
{
    const std::optional<BookmarkStoredText::Read> direct = BookmarkStoredText::read(element);
    if (!direct)
        return;
    const Json object = list_store_detail::parseElement(element);
    FUZZ_CHECK(!object.is_discarded(), QStringLiteral("read directly, refused by the parser"));
    std::optional<BookmarkModel> general;
    try {
        general = BookmarkModel::fromJson(object);
    } catch (const RecordTypeError &) {
    }
    FUZZ_CHECK(general.has_value(), QStringLiteral("read directly, refused by the general reader"));
    FUZZ_CHECK(direct->note.fields() == general->fields() && dumpOf(direct->note) == dumpOf(*general),
               dumpOf(direct->note) + QStringLiteral("\nexpected:\n") + dumpOf(*general));
    const std::string generalText = list_store_detail::encodeCompact(general->toJson());
    FUZZ_CHECK(direct->canonical == (generalText == element), QString::fromStdString(generalText));

    // Read again with its texts left for later, from inside a longer text.
    const QByteArray list = "[" + QByteArray(element.data(), qsizetype(element.size())) + "]";
    const std::optional<BookmarkStoredText::Read> deferred = BookmarkStoredText::readDeferred(list, 1, qsizetype(element.size()));
    FUZZ_CHECK(deferred.has_value(), QStringLiteral("read directly, refused when read deferred"));
    FUZZ_CHECK(deferred->canonical == direct->canonical, QStringLiteral("deferred read judges the text otherwise"));
    FUZZ_CHECK(deferred->note.id() == general->id() && deferred->note.lastChange() == general->lastChange(),
               QStringLiteral("deferred read knows another id or time"));
    FUZZ_CHECK(deferred->note.fields() == general->fields(), dumpOf(deferred->note) + QStringLiteral("\nexpected:\n") + dumpOf(*general));
}

void checkDirectWrite(const BookmarkModel &note)
{
    std::string text;
    BookmarkStoredText::write(note, text);
    FUZZ_CHECK(text == list_store_detail::encodeCompact(note.toJson()), QString::fromStdString(text));
}

QHash<QString, QVariant> othersThan(const FakePreferencesStore &store, const QString &key)
{
    QHash<QString, QVariant> out = store.values;
    out.remove(key);
    for (auto it = out.begin(); it != out.end();)
        it = it.key().startsWith(key + QStringLiteral("_corrupt_")) ? out.erase(it) : std::next(it);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    Fuzz::Services services([] {
        BookmarkService::resetForTests();
        zq::KeyedLock::shared().clear();
    });
    const auto &store = services.preferences;

    const QString key = BookmarkService::keyFor(kUser);
    const QString raw = Fuzz::text(Fuzz::bytes(data, size));
    store->values.insert(key, raw);
    store->values.insert(QStringLiteral("zarqelin_someone_else_saved_bookmarks"), QStringLiteral("[]"));
    store->values.insert(QStringLiteral("app_language"), QStringLiteral("ar"));
    const QHash<QString, QVariant> others = othersThan(*store, key);

    const std::string_view input(reinterpret_cast<const char *>(data), size);
    checkDirectRead(input);
    if (const std::optional<std::vector<list_store_detail::Span>> spans = list_store_detail::objectSpans(input))
        for (const list_store_detail::Span &span : *spans)
            checkDirectRead(input.substr(std::size_t(span.first), std::size_t(span.second)));

    // First read: a value it cannot read stays as it was and is backed up.
    const QList<BookmarkModel> before = readList(key);
    const QString backup = list_store_detail::backupKey(key, raw.toUtf8());
    const bool damaged = store->values.contains(backup);
    FUZZ_CHECK(store->values.value(key).toString() == raw, QStringLiteral("a read changed the stored list"));
    if (damaged) {
        FUZZ_CHECK(before.isEmpty(), QString());
        // The store keeps text as UTF-8, so the backup holds the value's UTF-8
        // form (a lone surrogate has none and reads as a replacement).
        FUZZ_CHECK(store->values.value(backup).toString().toUtf8() == raw.toUtf8(), QStringLiteral("backup differs from the value"));
    }

    for (const BookmarkModel &note : before)
        checkDirectWrite(note);

    // The service adds a note: every note read before is still there (a
    // deleted one as its tombstone, which keeps none of its content).
    BookmarkService &service = BookmarkService::instance();
    Fuzz::finish(service.addBookmark(freshNote(), kUser));
    const QList<BookmarkModel> added = readList(key);
    QList<BookmarkModel> expected = before;
    expected.removeIf([](const BookmarkModel &n) { return n.id() == freshNote().id(); });
    expected.prepend(freshNote());
    for (BookmarkModel &note : expected)
        note = note.tombstone();
    FUZZ_CHECK(written(added) == written(expected), QStringLiteral("after add:\n") + written(added).join('\n')
                                                         + QStringLiteral("\nexpected:\n") + written(expected).join('\n'));
    if (damaged)
        FUZZ_CHECK(store->values.value(backup).toString().toUtf8() == raw.toUtf8(), QStringLiteral("the backup was lost"));

    // Deleting the first stored note leaves a tombstone and the rest as they were.
    if (!before.isEmpty() && !before.first().id().isEmpty()) {
        const QString id = before.first().id();
        Fuzz::finish(service.deleteBookmark(id, kUser));
        const QList<BookmarkModel> after = readList(key);
        FUZZ_CHECK(after.size() == added.size(), QString::number(after.size()));
        bool tombstoned = false;
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (!tombstoned && after.at(i).id() == id) {
                FUZZ_CHECK(after.at(i).isDeleted(), id);
                tombstoned = true;
                continue;
            }
            FUZZ_CHECK(dumpOf(after.at(i)) == dumpOf(added.at(i)), dumpOf(after.at(i)));
        }
        FUZZ_CHECK(tombstoned, id);
    }

    FUZZ_CHECK(othersThan(*store, key) == others, QStringLiteral("another stored value changed"));
    return 0;
}
