// The remote feature-flag document app_config/features as the cloud database
// hands it over, read by the flags service.
//
// Properties: the service ends with flags whatever the document holds: at most
// fifty sub-assistant ids, each a lower-case id; the introduction switch is
// off only for a boolean false; a second read of the same document gives the
// same flags.

#include "base/bounded_json.h"
#include "fake_cloud_documents.h"
#include "fuzz_support.h"
#include "platform/native_services.h"
#include "services/feature_flags_service.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    const auto input = zq::parseBoundedJson(std::string_view(reinterpret_cast<const char *>(data), size));
    if (input.is_discarded())
        return -1;
    Fuzz::Services services([] { FeatureFlagsService::resetForTests(); });
    auto documents = std::make_shared<FakeCloudDocuments>();
    documents->put(QString::fromLatin1(FeatureFlagsService::kDocumentPath), input);
    NativeServices::instance().cloudDocuments = documents;

    const FeatureFlags flags = Fuzz::finish(FeatureFlagsService::sync(true));
    static const QRegularExpression id(QStringLiteral("^[a-z][a-z0-9_]{0,79}$"));
    FUZZ_CHECK(flags.soonSubAgentIds.size() <= FeatureFlags::kMaxSoonIds, QString());
    for (const QString &soon : flags.soonSubAgentIds)
        FUZZ_CHECK(id.match(soon).hasMatch(), soon);
    const auto intro = input.is_object() ? input.find("introduction_enabled") : input.end();
    const bool switchedOff = input.is_object() && intro != input.end() && intro->is_boolean() && !intro->get<bool>();
    FUZZ_CHECK(flags.introductionAvailable == !switchedOff, QString());
    FUZZ_CHECK(FeatureFlagsService::current() == flags, QString());
    FUZZ_CHECK(Fuzz::finish(FeatureFlagsService::sync(true)) == flags, QString());
    return 0;
}
