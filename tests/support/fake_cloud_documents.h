#pragma once

#include "platform/cloud_documents.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>

// An in-process document database. `documents` is the server's side; reads
// put what they return into `cache`, which answers while `mode` is Offline.
// Every stored version of a document is immutable: a write replaces it with
// a new one, so snapshots, the cache and the server share versions the way
// a real client's snapshots share the documents it parsed, and a snapshot
// never changes once handed out.
// Every call is recorded when it is made, before any delay or failure.
class FakeCloudDocuments : public CloudDocuments {
public:
    enum class Mode {
        Normal,
        Fail,    // every call throws CloudDocumentsError(failCode)
        Hang,    // no call ever completes
        Offline, // reads come from `cache` (else "unavailable"), writes fail
    };

    struct Call {
        QString op; // "get", "set", "add", "list"
        QString path;
        DocumentData data; // as written, server timestamps unresolved
        bool merge = false;
    };

    Mode mode = Mode::Normal;
    int delayMs = 0;
    QString failCode = QStringLiteral("unavailable");

    using Version = std::shared_ptr<const DocumentData>;
    std::map<QString, Version> documents;
    std::map<QString, Version> cache;
    QList<Call> calls;

    void put(const QString &path, DocumentData data) { documents[path] = std::make_shared<const DocumentData>(std::move(data)); }
    QList<Call> callsOf(const QString &op) const;
    // Documents directly under the collection, in id order.
    QList<QString> documentPaths(const QString &collectionPath) const;

    QCoro::Task<DocumentSnapshot> getDocument(QString path) override;
    QCoro::Task<void> setDocument(QString path, DocumentData data, bool merge) override;
    QCoro::Task<QString> addDocument(QString collectionPath, DocumentData data) override;
    QCoro::Task<std::vector<DocumentSnapshot>> getCollection(QString collectionPath) override;

    // The database's merge: objects merge member by member, all else replaces.
    static void mergeInto(DocumentData &target, const DocumentData &patch);

private:
    QCoro::Task<void> pause(bool write);
    DocumentData stamped(DocumentData data) const;
    void stampInPlace(DocumentData &data) const;
    // mergeInto, taking the patch's values instead of copying them.
    static void mergeMovingInto(DocumentData &target, DocumentData &&patch);
    int m_nextId = 0;
};
