/*
 * Builds, stores and changes saved notes. On reading JSON, noteMembersOf locates the members,
 * optionalText and optionalDate check and convert them, and fromStoredMembers adds defaults and
 * infers the kind and status; toJson writes the same members back. A note points to a shared
 * record, and a change makes a new record instead of altering that one. The exception is a
 * deferred note, whose record gets its remaining members from stored text in fill, once for all
 * its copies. Until then its id, times and citations can be read without that work.
 */
#include "models/bookmark_model.h"

#include "models/bookmark_stored_text.h"
#include "models/record_type_error.h"

#include <QStringDecoder>

#include <array>
#include <string_view>

namespace {

using Json = nlohmann::ordered_json;

// The members fromJson reads, found in one pass over the object.
enum NoteMember : int {
    // The values index kNoteMemberNames, so both lists must keep the same order. Citations stay
    // last before the count, because lastChangeOf checks every member ahead of them as a text.
    kNoteId,
    kNoteTitle,
    kNoteAgentId,
    kNoteAgentTitle,
    kNoteFieldName,
    kNoteFieldId,
    kNoteArabicExcerpt,
    kNoteFullAnswer,
    kNoteBookReference,
    kNotePageNumber,
    kNoteAuthor,
    kNoteCreatedAt,
    kNoteUpdatedAt,
    kNoteDeletedAt,
    kNoteDocumentKind,
    kNoteVerificationStatus,
    kNoteCitations,
    kNoteMemberCount,
};

constexpr const char *kNoteMemberNames[kNoteMemberCount] = {
    "id",         "title",      "agentId",      "agentTitle", "fieldName",          "fieldId",
    "arabicExcerpt", "fullAnswer", "bookReference", "pageNumber", "author",           "createdAt",
    "updatedAt",  "deletedAt",  "documentKind", "verificationStatus", "citations",
};

using NoteMembers = std::array<const Json *, kNoteMemberCount>;

// `map` must be an object, or the pointer taken from it below is null. The result points into
// `map`, so it is valid only while `map` lives unchanged; an absent member stays null.
NoteMembers noteMembersOf(const Json &map)
{
    // The views are made at compile time, so their lengths are known and no name is measured
    // during the search.
    static constexpr auto keys = [] {
        std::array<std::string_view, kNoteMemberCount> out{};
        for (int i = 0; i < kNoteMemberCount; ++i)
            out[std::size_t(i)] = kNoteMemberNames[i];
        return out;
    }();
    NoteMembers found{};
    // Members usually come in the written order: the next one is tried first.
    int next = 0;
    for (const auto &[key, value] : *map.get_ptr<const Json::object_t *>()) {
        const std::string_view name(key);
        // After "id" the guess is "title", and a match costs one comparison. An unknown key leaves
        // `next` alone, so the guess still holds for the key after it.
        int match = next < kNoteMemberCount && name == keys[std::size_t(next)] ? next : -1;
        for (int i = 0; i < kNoteMemberCount && match < 0; ++i)
            if (name == keys[std::size_t(i)])
                match = i;
        if (match < 0)
            continue;
        next = match + 1;
        // The first value found for a name stands.
        if (!found[std::size_t(match)])
            found[std::size_t(match)] = &value;
    }
    return found;
}

// A present, non-null value must be a text.
std::optional<QString> optionalText(const NoteMembers &members, NoteMember member)
{
    const Json *value = members[std::size_t(member)];
    if (!value || value->is_null())
        return std::nullopt;
    // The error carries the stored name of the member, taken from the same table as the search.
    if (!value->is_string())
        throw RecordTypeError(kNoteMemberNames[member]);
    return BookmarkModel::storedText(QByteArrayView(value->get_ref<const std::string &>()));
}

// A wrong type throws as in optionalText. An empty result from storedDate looks to the caller just
// like an absent member.
std::optional<zq::DateTime> optionalDate(const NoteMembers &members, NoteMember member)
{
    const Json *value = members[std::size_t(member)];
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw RecordTypeError(kNoteMemberNames[member]);
    return BookmarkModel::storedDate(value->get_ref<const std::string &>());
}

std::string utf8(const QString &s) { return s.toStdString(); }

// A known stored name wins, compared case-sensitively. An unknown one is treated like a missing
// one, and the kind is inferred from the other members.
BookmarkDocumentKind documentKindFromJson(const std::optional<QString> &name, const QString &agentId,
                                          const QString &fieldName, const QString &id)
{
    for (BookmarkDocumentKind kind :
         {BookmarkDocumentKind::personalNote, BookmarkDocumentKind::aiAnswer, BookmarkDocumentKind::bookReference})
        if (name && *name == bookmarkDocumentKindName(kind))
            return kind;
    const QString field = fieldName.toLower();
    // Book cards are tested before personal notes: the id "book_7" gives bookReference even when
    // agentId is "catatan_mandiri".
    if (id.startsWith(QLatin1String("book_")) || field.contains(QLatin1String("rujukan kitab")))
        return BookmarkDocumentKind::bookReference;
    if (agentId == QLatin1String("catatan_mandiri") || field.contains(QLatin1String("catatan pribadi")))
        return BookmarkDocumentKind::personalNote;
    return BookmarkDocumentKind::aiAnswer;
}

// `kind` must be settled already, since it chooses the status when no known name is stored.
BookmarkVerificationStatus verificationStatusFromJson(const std::optional<QString> &name, BookmarkDocumentKind kind)
{
    for (BookmarkVerificationStatus status :
         {BookmarkVerificationStatus::notApplicable, BookmarkVerificationStatus::unverified,
          BookmarkVerificationStatus::needsReview, BookmarkVerificationStatus::verified})
        if (name && *name == bookmarkVerificationStatusName(status))
            return status;
    switch (kind) {
    case BookmarkDocumentKind::personalNote:
        return BookmarkVerificationStatus::notApplicable;
    case BookmarkDocumentKind::bookReference:
        return BookmarkVerificationStatus::needsReview;
    case BookmarkDocumentKind::aiAnswer:
        break;
    }
    return BookmarkVerificationStatus::unverified;
}

} // namespace

// These names are part of the stored form: toJson writes them and documentKindFromJson compares
// with them. With a changed spelling, notes already stored would fall back to inference.
QString bookmarkDocumentKindName(BookmarkDocumentKind kind)
{
    switch (kind) {
    case BookmarkDocumentKind::personalNote:
        return QStringLiteral("personalNote");
    case BookmarkDocumentKind::aiAnswer:
        return QStringLiteral("aiAnswer");
    case BookmarkDocumentKind::bookReference:
        return QStringLiteral("bookReference");
    }
    return QString();
}

// Stored names too: a note whose status name is no longer known here gets the default status of
// its kind.
QString bookmarkVerificationStatusName(BookmarkVerificationStatus status)
{
    switch (status) {
    case BookmarkVerificationStatus::notApplicable:
        return QStringLiteral("notApplicable");
    case BookmarkVerificationStatus::unverified:
        return QStringLiteral("unverified");
    case BookmarkVerificationStatus::needsReview:
        return QStringLiteral("needsReview");
    case BookmarkVerificationStatus::verified:
        return QStringLiteral("verified");
    }
    return QString();
}

// Each call makes its own record, so two default notes are equal but differ in identity().
BookmarkModel::BookmarkModel() : d(std::make_shared<const Data>()) {}

// The record is filled while still writable, then held through a pointer to const.
BookmarkModel::BookmarkModel(Fields fields)
{
    auto data = std::make_shared<Data>();
    data->fields = std::move(fields);
    d = std::move(data);
}

// The range must lie within `text`, as fill reads it without a check. QByteArray shares its bytes,
// so many notes can refer to one long list without copying it, but the bytes stay in memory while
// such a share is held.
BookmarkModel BookmarkModel::deferred(Fields known, QByteArray text, qsizetype at, qsizetype length)
{
    auto data = std::make_shared<Data>();
    data->fields = std::move(known);
    data->text = std::move(text);
    data->at = at;
    data->length = length;
    data->deferred = true;
    BookmarkModel note;
    note.d = std::move(data);
    return note;
}

void BookmarkModel::fill() const
{
    const Data *data = d.get();
    // The flag is in the shared record, so copies of a note cause one read between them. Other
    // threads asking meanwhile wait and then see the finished fields. An exception would leave the
    // flag unset, and the next caller would try again.
    std::call_once(data->filled, [data] {
        // This view points into data->text, which must therefore not be released before the read
        // is done.
        const std::string_view text(data->text.constData() + data->at, std::size_t(data->length));
        std::optional<BookmarkStoredText::Read> read = BookmarkStoredText::read(text);
        // The text was read once already when the note was made: it reads
        // the same again (its creation time is written, so no clock).
        if (read) {
            const Fields &r = read->note.fields();
            Fields &f = data->fields;
            // The id, times and citations are left out on purpose: their accessors read the record
            // without going through fill, so writing them here could collide with a reader on
            // another thread.
            f.title = r.title;
            f.agentId = r.agentId;
            f.agentTitle = r.agentTitle;
            f.fieldName = r.fieldName;
            f.fieldId = r.fieldId;
            f.arabicExcerpt = r.arabicExcerpt;
            f.fullAnswer = r.fullAnswer;
            f.bookReference = r.bookReference;
            f.pageNumber = r.pageNumber;
            f.author = r.author;
            f.documentKind = r.documentKind;
            f.verificationStatus = r.verificationStatus;
        }
        // Gives up this note's share of the stored text, which nothing reads again once the flag
        // is set.
        data->text = QByteArray();
    });
}

zq::DateTime BookmarkModel::lastChange() const
{
    // These members are known from the start, so a deferred note answers without reading its
    // texts. A deletion time wins even over a later updatedAt.
    if (d->fields.deletedAt)
        return *d->fields.deletedAt;
    return d->fields.updatedAt.value_or(d->fields.createdAt);
}

Json BookmarkModel::toJson() const
{
    // Writing needs every member, so a deferred note is filled here.
    const Fields &f = full();
    Json json = Json::object();
    // ordered_json keeps the order of insertion. It is the order of kNoteMemberNames, which lets
    // noteMembersOf find each key of a written note at its first guess.
    json["id"] = utf8(f.id);
    json["title"] = utf8(f.title);
    json["agentId"] = utf8(f.agentId);
    json["agentTitle"] = utf8(f.agentTitle);
    json["fieldName"] = utf8(f.fieldName);
    json["fieldId"] = utf8(f.fieldId);
    json["arabicExcerpt"] = utf8(f.arabicExcerpt);
    json["fullAnswer"] = utf8(f.fullAnswer);
    json["bookReference"] = utf8(f.bookReference);
    json["pageNumber"] = utf8(f.pageNumber);
    // A null is read back as absent, so a missing author stays distinct from an empty one.
    json["author"] = f.author ? Json(utf8(*f.author)) : Json(nullptr);
    json["createdAt"] = utf8(f.createdAt.toIsoString());
    // A note without updatedAt comes back with one equal to createdAt. The two are then not equal
    // as values, but sortTime and lastChange give the same time.
    json["updatedAt"] = utf8(f.updatedAt.value_or(f.createdAt).toIsoString());
    json["deletedAt"] = f.deletedAt ? Json(utf8(f.deletedAt->toIsoString())) : Json(nullptr);
    json["documentKind"] = utf8(bookmarkDocumentKindName(f.documentKind));
    json["verificationStatus"] = utf8(bookmarkVerificationStatusName(f.verificationStatus));
    if (!f.citations.isEmpty()) {
        Json citations = Json::array();
        for (const AnswerCitation &c : f.citations)
            citations.push_back(c.toJson());
        json["citations"] = std::move(citations);
    }
    return json;
}

QString BookmarkModel::storedText(QByteArrayView utf8)
{
    // QString::fromUtf8 drops a leading U+FEFF, so a note pasted with one
    // would read back other than it was written; the decoder keeps it.
    if (utf8.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decode(utf8);
    }
    return QString::fromUtf8(utf8);
}

std::optional<zq::DateTime> BookmarkModel::storedDate(std::string_view utf8)
{
    // Dates are short ASCII: read without making a string first.
    char16_t units[48];
    // Texts of up to 48 bytes fit the buffer; longer ones take the path through storedText below.
    if (utf8.size() <= std::size(units)) {
        bool ascii = true;
        for (std::size_t i = 0; i < utf8.size() && ascii; ++i) {
            // The cast matters where char is signed: a byte such as 0xC3 would be negative there
            // and pass as ASCII.
            ascii = static_cast<unsigned char>(utf8[i]) < 0x80;
            units[i] = char16_t(static_cast<unsigned char>(utf8[i]));
        }
        if (ascii)
            return zq::DateTime::parse(QStringView(units, qsizetype(utf8.size())));
    }
    return zq::DateTime::parse(storedText(QByteArrayView(utf8.data(), qsizetype(utf8.size()))));
}

BookmarkModel BookmarkModel::fromJson(const Json &map)
{
    if (!map.is_object())
        throw RecordTypeError("note");
    const NoteMembers found = noteMembersOf(map);
    StoredMembers m;
    // The order of these reads decides which member is named in the error when several have a
    // wrong type. No note is made until all have been read.
    m.id = optionalText(found, kNoteId);
    m.agentId = optionalText(found, kNoteAgentId);
    m.fieldName = optionalText(found, kNoteFieldName);
    m.documentKind = optionalText(found, kNoteDocumentKind);
    m.title = optionalText(found, kNoteTitle);
    m.agentTitle = optionalText(found, kNoteAgentTitle);
    m.arabicExcerpt = optionalText(found, kNoteArabicExcerpt);
    m.fullAnswer = optionalText(found, kNoteFullAnswer);
    m.bookReference = optionalText(found, kNoteBookReference);
    m.pageNumber = optionalText(found, kNotePageNumber);
    m.fieldId = optionalText(found, kNoteFieldId);
    m.author = optionalText(found, kNoteAuthor);
    m.createdAt = optionalDate(found, kNoteCreatedAt);
    m.updatedAt = optionalDate(found, kNoteUpdatedAt);
    m.deletedAt = optionalDate(found, kNoteDeletedAt);
    m.verificationStatus = optionalText(found, kNoteVerificationStatus);
    // A null pointer means the member is absent; a JSON null is still handed to listFromJson.
    if (const Json *citations = found[kNoteCitations])
        m.citations = AnswerCitation::listFromJson(*citations);
    return fromStoredMembers(std::move(m));
}

std::optional<zq::DateTime> BookmarkModel::lastChangeOf(const Json &map)
{
    if (!map.is_object())
        return std::nullopt;
    const NoteMembers found = noteMembersOf(map);
    // The same type check as in optionalText and optionalDate, made beforehand, so the date reads
    // below cannot throw for a wrong type.
    for (int i = 0; i < kNoteCitations; ++i)
        if (found[std::size_t(i)] && !found[std::size_t(i)]->is_null() && !found[std::size_t(i)]->is_string())
            return std::nullopt;
    const std::optional<zq::DateTime> created = optionalDate(found, kNoteCreatedAt);
    if (!created)
        return std::nullopt;
    // The order of lastChange: deletion, then update, then creation. A deletedAt that gives no
    // date falls through to the next.
    if (std::optional<zq::DateTime> deleted = optionalDate(found, kNoteDeletedAt))
        return deleted;
    return optionalDate(found, kNoteUpdatedAt).value_or(*created);
}

BookmarkModel BookmarkModel::fromStoredMembers(StoredMembers m)
{
    Fields f;
    f.id = std::move(m.id).value_or(QString());
    f.agentId = std::move(m.agentId).value_or(QString());
    f.fieldName = std::move(m.fieldName).value_or(QString());
    // Reads the members already moved into `f`, so id, agentId and fieldName must be set before
    // this line.
    f.documentKind = documentKindFromJson(m.documentKind, f.agentId, f.fieldName, f.id);
    f.title = std::move(m.title).value_or(QString());
    f.agentTitle = std::move(m.agentTitle).value_or(QString());
    f.arabicExcerpt = std::move(m.arabicExcerpt).value_or(QString());
    f.fullAnswer = std::move(m.fullAnswer).value_or(QString());
    f.bookReference = std::move(m.bookReference).value_or(QString());
    f.pageNumber = std::move(m.pageNumber).value_or(QString());
    // The default is for an absent or null member; a stored empty text stays empty.
    f.fieldId = std::move(m.fieldId).value_or(QStringLiteral("fiqh"));
    f.author = std::move(m.author);
    // Without a creation time the clock decides, so reading the same text twice can give two
    // different notes.
    f.createdAt = m.createdAt ? *m.createdAt : zq::DateTime::now();
    f.updatedAt = m.updatedAt;
    f.deletedAt = m.deletedAt;
    // Needs the kind settled above: the id "book_3" with neither kind nor status stored gives
    // bookReference and then needsReview.
    f.verificationStatus = verificationStatusFromJson(m.verificationStatus, f.documentKind);
    f.citations = std::move(m.citations);
    return BookmarkModel(std::move(f));
}

BookmarkModel BookmarkModel::tombstone() const
{
    if (!isDeleted())
        return *this;
    // The kind and status of a deferred note come from its stored text, so it must be filled
    // first.
    const Fields &mine = full();
    // Starts from empty fields: a member not copied below is dropped, and so would be one newly
    // added to Fields.
    Fields f;
    f.id = mine.id;
    f.createdAt = mine.createdAt;
    f.updatedAt = mine.updatedAt;
    f.deletedAt = mine.deletedAt;
    f.documentKind = mine.documentKind;
    f.verificationStatus = mine.verificationStatus;
    // A note already stripped keeps its record and identity(), so whatever is held for that
    // identity still applies.
    if (f == mine)
        return *this;
    return BookmarkModel(std::move(f));
}

BookmarkModel BookmarkModel::copyWith(zq::DateTime updatedAt, Changes changes) const
{
    // Copies the filled fields, so the new note has a record of its own and is not deferred.
    Fields f = full();
    f.updatedAt = updatedAt;
    // Nothing in the optional keeps the old title, while an empty text in it clears the title.
    if (changes.title)
        f.title = std::move(*changes.title);
    if (changes.fullAnswer)
        f.fullAnswer = std::move(*changes.fullAnswer);
    if (changes.deletedAt)
        f.deletedAt = changes.deletedAt;
    // Must come after the deletedAt step: with both set, the time is stored above and removed
    // again here.
    if (changes.clearDeletedAt)
        f.deletedAt.reset();
    return BookmarkModel(std::move(f));
}
