#pragma once

#include "platform/cloud_documents.h"

// The document database of a build with no cloud project. Reads answer that
// nothing exists; writes are refused with "unavailable", so a caller that
// counts unsynchronised data never takes a write for stored.
class NoCloudDocuments : public CloudDocuments {
public:
    QCoro::Task<DocumentSnapshot> getDocument(QString path) override;
    QCoro::Task<void> setDocument(QString path, DocumentData data, bool merge) override;
    QCoro::Task<QString> addDocument(QString collectionPath, DocumentData data) override;
    QCoro::Task<std::vector<DocumentSnapshot>> getCollection(QString collectionPath) override;
};
