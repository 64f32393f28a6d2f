// Cloud note documents of the signed-in account, as the cloud database hands
// them to the notes service's synchronisation: the input is one document (a
// JSON object) or a list of them. The device already holds one note.
//
// Properties: the synchronisation ends and never throws; a document it cannot
// read is skipped; the device's note keeps its place under its id; the stored
// list stays readable, every note in it has an id, and nothing else stored
// changes.

#include "base/bounded_json.h"
#include "fake_cloud_auth.h"
#include "fake_cloud_documents.h"
#include "fake_preferences_store.h"
#include "fuzz_support.h"
#include "models/bookmark_model.h"
#include "platform/native_services.h"
#include "services/bookmark_service.h"
#include "services/scoped_json_list_store.h"

namespace {

using Json = nlohmann::ordered_json;

const QString kUid = QStringLiteral("cloud-user");
const QString kDeviceId = QStringLiteral("device-note");

BookmarkModel deviceNote()
{
    BookmarkModel::Fields f;
    f.id = kDeviceId;
    f.title = QStringLiteral("Catatan perangkat");
    f.fullAnswer = QStringLiteral("Isi");
    f.createdAt = zq::DateTime::fromMicrosecondsSinceEpoch(1714550400000000, true);
    return BookmarkModel(std::move(f));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    const Json input = zq::parseBoundedJson(std::string_view(reinterpret_cast<const char *>(data), size));
    if (input.is_discarded())
        return -1; // not a document: the cloud hands over none such

    Fuzz::Services services([] {
        BookmarkService::resetForTests();
        zq::KeyedLock::shared().clear();
    });
    const auto &store = services.preferences;
    auto auth = std::make_shared<FakeCloudAuth>();
    auth->signIn(kUid, QStringLiteral("cloud@example.com"));
    auto documents = std::make_shared<FakeCloudDocuments>();
    NativeServices::instance().cloudAuth = auth;
    NativeServices::instance().cloudDocuments = documents;

    const QString collection = QStringLiteral("users/") + kUid + QStringLiteral("/bookmarks/");
    if (input.is_array()) {
        int n = 0;
        for (const Json &element : input)
            documents->put(collection + QStringLiteral("cloud-") + QString::number(++n), element);
    } else {
        documents->put(collection + QStringLiteral("cloud-1"), input);
    }

    const QString key = BookmarkService::keyFor(kUid);
    store->values.insert(key, QString::fromStdString("[" + deviceNote().toJson().dump() + "]"));
    store->values.insert(QStringLiteral("app_language"), QStringLiteral("id"));

    BookmarkService &service = BookmarkService::instance();
    Fuzz::finish(service.syncWithCloud(kUid));

    for (auto it = store->values.cbegin(); it != store->values.cend(); ++it)
        FUZZ_CHECK(it.key() == key || it.key() == QLatin1String("app_language"), it.key());
    const QString stored = store->values.value(key).toString();
    const QByteArray storedUtf8 = stored.toUtf8();
    const std::optional<Json> list = list_store_detail::decodeObjectArray(std::string_view(storedUtf8.constData(), size_t(storedUtf8.size())));
    FUZZ_CHECK(list.has_value(), stored);
    bool deviceKept = false;
    for (const Json &object : *list) {
        const BookmarkModel note = BookmarkModel::fromJson(object); // throws on a record the store cannot read
        FUZZ_CHECK(!note.id().trimmed().isEmpty(), QString::fromStdString(object.dump()));
        deviceKept = deviceKept || note.id() == kDeviceId;
    }
    FUZZ_CHECK(deviceKept, stored);
    return 0;
}
