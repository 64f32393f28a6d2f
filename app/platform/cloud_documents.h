#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <vector>

// Document data keeps member order and tells 42 from 42.0.
using DocumentData = nlohmann::ordered_json;

// A failed document operation. `code` follows the cloud database's error
// names: "unavailable", "permission-denied", "deadline-exceeded", ...
class CloudDocumentsError : public std::runtime_error {
public:
    CloudDocumentsError(QString code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(std::move(code))
    {
    }
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

// One document as read. A missing document is not an error: `exists` is false
// and `data()` is null.
struct DocumentSnapshot {
    QString id;   // last path segment
    QString path; // "collection/document[/collection/document...]"
    bool exists = false;
    // Never changed once handed out, so snapshots (and a database's cache)
    // may share one copy, on any thread; a later change of the document
    // makes a new one. Null for a missing document.
    std::shared_ptr<const DocumentData> content;

    const DocumentData &data() const { return content ? *content : missingData(); }

private:
    static const DocumentData &missingData()
    {
        static const DocumentData missing;
        return missing;
    }
};

// The cloud document database. Paths are slash-separated: a document path has
// an even number of segments, a collection path an odd number. Every operation
// throws CloudDocumentsError on failure; callers put their own time limits on
// the waits.
class CloudDocuments {
public:
    virtual ~CloudDocuments() = default;

    // Reads from the server; when the server cannot be reached, from the
    // local cache.
    virtual QCoro::Task<DocumentSnapshot> getDocument(QString path) = 0;

    // Writes the document. With merge, members absent from `data` keep their
    // stored values (nested objects merge the same way); without, `data`
    // replaces the document.
    virtual QCoro::Task<void> setDocument(QString path, DocumentData data, bool merge) = 0;

    // Adds a document with a generated id to the collection; returns the id.
    // Members holding serverTimestamp() are set by the database on write.
    virtual QCoro::Task<QString> addDocument(QString collectionPath, DocumentData data) = 0;

    // Every document of the collection, as the server (or cache) has them.
    virtual QCoro::Task<std::vector<DocumentSnapshot>> getCollection(QString collectionPath) = 0;

    // The value that asks the database to write its own time.
    static DocumentData serverTimestamp() { return DocumentData{{kServerTimestampKey, true}}; }
    static bool isServerTimestamp(const DocumentData &value)
    {
        return value.is_object() && value.size() == 1 && value.contains(kServerTimestampKey)
            && value[kServerTimestampKey] == true;
    }

    static constexpr const char *kServerTimestampKey = "__zq_server_timestamp__";
};
