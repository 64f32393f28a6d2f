#pragma once

#include "core/date_time.h"
#include "models/answer_citation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

// The order is the screens' order: personal notes first, book cards last.
enum class BookmarkDocumentKind { personalNote, aiAnswer, bookReference };
enum class BookmarkVerificationStatus { notApplicable, unverified, needsReview, verified };

// "personalNote", "aiAnswer", "bookReference".
QString bookmarkDocumentKindName(BookmarkDocumentKind kind);
// "notApplicable", "unverified", "needsReview", "verified".
QString bookmarkVerificationStatusName(BookmarkVerificationStatus status);

// One saved note: a personal note, an AI answer or a book card. An immutable
// value; copies share one record. Its JSON form is the same on the device
// and in the cloud. A note with `deletedAt` is a tombstone: kept, synchronised
// and hidden everywhere.
//
// A note read from a long stored list may know at first only what a
// synchronisation needs (its id, times and citations): its texts are read
// from its stored text the first time anything asks for them, once, on
// whichever thread asks first.
class BookmarkModel {
public:
    struct Fields {
        QString id;
        QString title;
        QString agentId;
        QString agentTitle;
        QString fieldName;
        QString fieldId;
        QString arabicExcerpt;
        QString fullAnswer; // Markdown answer, note text or citation text
        QString bookReference;
        QString pageNumber;
        std::optional<QString> author;
        zq::DateTime createdAt;
        std::optional<zq::DateTime> updatedAt; // absent: never changed since made
        std::optional<zq::DateTime> deletedAt;
        BookmarkDocumentKind documentKind = BookmarkDocumentKind::aiAnswer;
        BookmarkVerificationStatus verificationStatus = BookmarkVerificationStatus::unverified;
        QList<AnswerCitation> citations;

        bool operator==(const Fields &other) const = default;
    };

    // What copyWith may change besides the change time. `clearDeletedAt`
    // wins over `deletedAt`.
    struct Changes {
        std::optional<QString> title;
        std::optional<QString> fullAnswer;
        std::optional<zq::DateTime> deletedAt;
        bool clearDeletedAt = false;
    };

    // Empty texts, made at the epoch.
    BookmarkModel();
    explicit BookmarkModel(Fields fields);

    const Fields &fields() const { return full(); }
    const QString &id() const { return d->fields.id; }
    const QString &title() const { return full().title; }
    const QString &agentId() const { return full().agentId; }
    const QString &agentTitle() const { return full().agentTitle; }
    const QString &fieldName() const { return full().fieldName; }
    const QString &fieldId() const { return full().fieldId; }
    const QString &arabicExcerpt() const { return full().arabicExcerpt; }
    const QString &fullAnswer() const { return full().fullAnswer; }
    const QString &bookReference() const { return full().bookReference; }
    const QString &pageNumber() const { return full().pageNumber; }
    const std::optional<QString> &author() const { return full().author; }
    const zq::DateTime &createdAt() const { return d->fields.createdAt; }
    const std::optional<zq::DateTime> &updatedAt() const { return d->fields.updatedAt; }
    const std::optional<zq::DateTime> &deletedAt() const { return d->fields.deletedAt; }
    BookmarkDocumentKind documentKind() const { return full().documentKind; }
    BookmarkVerificationStatus verificationStatus() const { return full().verificationStatus; }
    const QList<AnswerCitation> &citations() const { return d->fields.citations; }

    bool isDeleted() const { return d->fields.deletedAt.has_value(); }
    // The last change: deletedAt, else updatedAt, else createdAt.
    zq::DateTime lastChange() const;
    // updatedAt, else createdAt: the order of a synchronised list.
    zq::DateTime sortTime() const { return d->fields.updatedAt.value_or(d->fields.createdAt); }

    // Keys in a fixed order; "author" and "deletedAt" are null when absent,
    // "updatedAt" falls back to createdAt, "citations" only when not empty.
    nlohmann::ordered_json toJson() const;
    // Lenient: every key has a default and the kind and status are inferred
    // when missing. Throws RecordTypeError only for a present value of the
    // wrong type (or when `map` is not an object).
    static BookmarkModel fromJson(const nlohmann::ordered_json &map);

    // The last change of the note fromJson makes of `map`, without making
    // it: nothing when fromJson would throw, or would take the creation time
    // from the clock (no readable "createdAt").
    static std::optional<zq::DateTime> lastChangeOf(const nlohmann::ordered_json &map);

    // The members of a stored note as read, before defaults and inference:
    // nothing for a member that is absent or null.
    struct StoredMembers {
        std::optional<QString> id;
        std::optional<QString> title;
        std::optional<QString> agentId;
        std::optional<QString> agentTitle;
        std::optional<QString> fieldName;
        std::optional<QString> fieldId;
        std::optional<QString> arabicExcerpt;
        std::optional<QString> fullAnswer;
        std::optional<QString> bookReference;
        std::optional<QString> pageNumber;
        std::optional<QString> author;
        std::optional<zq::DateTime> createdAt; // nothing: made now
        std::optional<zq::DateTime> updatedAt;
        std::optional<zq::DateTime> deletedAt;
        std::optional<QString> documentKind;
        std::optional<QString> verificationStatus;
        QList<AnswerCitation> citations;
    };
    // What fromJson makes of those members; every reader of the stored form
    // goes through here, so each gives the same note.
    static BookmarkModel fromStoredMembers(StoredMembers members);
    // A stored text as fromJson reads it: UTF-8, a leading U+FEFF kept.
    static QString storedText(QByteArrayView utf8);
    // A stored date as fromJson reads it from its UTF-8 text.
    static std::optional<zq::DateTime> storedDate(std::string_view utf8);

    // A new note with the change time and the given changes; everything
    // else (id, createdAt, kind, status, citations) carried over.
    BookmarkModel copyWith(zq::DateTime updatedAt, Changes changes) const;
    BookmarkModel copyWith(zq::DateTime updatedAt) const { return copyWith(updatedAt, Changes()); }
    // What a deleted note keeps: its id, its times, its kind and status,
    // which synchronisation needs; every text, the author and the citations
    // are gone. A note that is not deleted is returned as it is.
    BookmarkModel tombstone() const;

    bool operator==(const BookmarkModel &other) const { return d == other.d || full() == other.full(); }

    // Shared by every copy of this note, and by nothing else.
    const void *identity() const { return d.get(); }

    // A note of which `known` gives the id, the times and the citations; its
    // other members are read from `text[at, at + length)`, one stored object
    // that BookmarkStoredText::read takes, when first needed. Until then the
    // note holds a share of `text`.
    static BookmarkModel deferred(Fields known, QByteArray text, qsizetype at, qsizetype length);

private:
    struct Data {
        // A deferred note's texts are filled in once, under `filled`; the
        // members it knew from the start are never written again.
        mutable Fields fields;
        mutable QByteArray text;
        qsizetype at = 0;
        qsizetype length = 0;
        bool deferred = false;
        mutable std::once_flag filled;
    };

    const Fields &full() const
    {
        if (d->deferred)
            fill();
        return d->fields;
    }
    void fill() const;

    std::shared_ptr<const Data> d;
};

// Lets a list store keep the stored text of notes it has already written.
inline const void *recordIdentity(const BookmarkModel &note) { return note.identity(); }

Q_DECLARE_METATYPE(BookmarkModel)
