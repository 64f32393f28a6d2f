#include "no_cloud_documents.h"

namespace {
const QString kUnavailable = QStringLiteral("unavailable");
const QString kNoCloud = QStringLiteral("this build has no cloud project");
} // namespace

QCoro::Task<DocumentSnapshot> NoCloudDocuments::getDocument(QString path)
{
    DocumentSnapshot snapshot;
    snapshot.path = path;
    snapshot.id = path.section(QLatin1Char('/'), -1);
    co_return snapshot;
}

QCoro::Task<void> NoCloudDocuments::setDocument(QString, DocumentData, bool)
{
    throw CloudDocumentsError(kUnavailable, kNoCloud);
    co_return;
}

QCoro::Task<QString> NoCloudDocuments::addDocument(QString, DocumentData)
{
    throw CloudDocumentsError(kUnavailable, kNoCloud);
    co_return QString();
}

QCoro::Task<std::vector<DocumentSnapshot>> NoCloudDocuments::getCollection(QString)
{
    co_return std::vector<DocumentSnapshot>{};
}
