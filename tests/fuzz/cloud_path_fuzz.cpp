// An id as the notes service puts it into a cloud document path: a note id
// from a stored or cloud note, or a user id. The input is the id, as UTF-8 or,
// after FF FE, as UTF-16 code units taken as they are.
//
// Properties: an accepted id is one segment that the database can hold (not
// empty, whole characters, no slash, not "." or "..", not "__…__", at most
// 1,500 bytes of UTF-8), so the path it makes has exactly the segments it was
// made of; a refused id makes the path fail with the path error and nothing
// else.

#include "fuzz_support.h"
#include "services/cloud_document_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    const QString id = Fuzz::text(Fuzz::bytes(data, size));
    const bool accepted = isCloudPathSegment(id);
    if (accepted) {
        FUZZ_CHECK(!id.isEmpty() && id.isValidUtf16() && !id.contains(QLatin1Char('/')), id);
        FUZZ_CHECK(id != QLatin1String(".") && id != QLatin1String(".."), id);
        FUZZ_CHECK(!(id.size() >= 4 && id.startsWith(QLatin1String("__")) && id.endsWith(QLatin1String("__"))), id);
        FUZZ_CHECK(id.toUtf8().size() <= 1500, QString::number(id.toUtf8().size()));
    }
    try {
        const QString path = cloudPath({QStringLiteral("users"), id, QStringLiteral("bookmarks")});
        FUZZ_CHECK(accepted, id);
        const QStringList segments = path.split(QLatin1Char('/'));
        FUZZ_CHECK(segments.size() == 3 && segments.at(1) == id, path);
    } catch (const CloudPathError &) {
        FUZZ_CHECK(!accepted, id);
    }
    return 0;
}
