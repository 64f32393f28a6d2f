#pragma once

#include "platform/cloud_documents.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>

// An in-process document database. `documents` is the server's side; reads
// copy what they return into `cache`, which answers while `mode` is Offline.
// Snapshots share the cache's copies, as a real client's snapshots share the
// documents it parsed: a copy is made only when the server's document
// differs from the cached one, and never changed afterwards.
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

    std::map<QString, DocumentData> documents;
    std::map<QString, std::shared_ptr<const DocumentData>> cache;
    QList<Call> calls;

    void put(const QString &path, DocumentData data) { documents[path] = std::move(data); }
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
    // The cached copy of the server's document at `path`, made anew when it
    // differs from the server's.
    std::shared_ptr<const DocumentData> cachedCopy(const QString &path, const DocumentData &server);
    // mergeInto, taking the patch's values instead of copying them.
    static void mergeMovingInto(DocumentData &target, DocumentData &&patch);
    int m_nextId = 0;
};
