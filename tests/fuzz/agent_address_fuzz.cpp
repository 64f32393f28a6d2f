// The maker's service's reply to a notebook-address request, served over
// loopback HTTP as the service would send it. The input's first line is the
// status code; the rest is the reply body.
//
// Properties: the service answers an address or fails with its own access
// error, nothing else; an address it answers is a notebook page on the
// notebook host (https, a notebook id path, no query or fragment), and only
// such an address is ever stored for the account.

#include "fake_http_server.h"
#include "fake_preferences_store.h"
#include "fuzz_support.h"
#include "services/agent_access_exception.h"
#include "services/agent_service.h"
#include "core/build_config.h"

#include <QRegularExpression>

namespace {

bool notebookPage(const QString &address)
{
    static const QRegularExpression path(QStringLiteral(
        "^/notebook/[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}/?$"));
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && url.host() == BuildConfig::instance().notebookHost
        && (url.port() == -1 || url.port() == 443) && !url.hasQuery() && !url.hasFragment()
        && path.match(url.path()).hasMatch() && url.userInfo().isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    const QByteArray input = Fuzz::bytes(data, size);
    const qsizetype newline = input.indexOf('\n');
    bool numeric = false;
    const int status = (newline < 0 ? input : input.left(newline)).trimmed().toInt(&numeric);
    if (!numeric || status < 100 || status > 599)
        return -1; // no HTTP reply carries such a status line
    const QByteArray body = newline < 0 ? QByteArray() : input.mid(newline + 1);

    Fuzz::Services services([] { AgentService::resetForTests(); });
    const auto &store = services.preferences;
    static FakeHttpServer *server = new FakeHttpServer();
    server->clearRequests();
    server->serveAsApiHost();
    server->setReply("POST", QByteArray(AgentService::kAgentUrlPath), ScriptedReply::json(status, body));

    const UserModel user(QStringLiteral("web_reader@example.com"), QStringLiteral("Reader"),
                         QStringLiteral("reader@example.com"), QString());
    std::optional<QString> address;
    try {
        address = Fuzz::finish(AgentService().getAgentUrl(QStringLiteral("zq_fuzz_agent"), user, true));
    } catch (const AgentAccessException &) {
        // the service's own error, as screens expect
    }
    if (address)
        FUZZ_CHECK(notebookPage(*address), *address);
    for (auto it = store->values.cbegin(); it != store->values.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String(AgentService::kAssignedUrlPrefix)))
            continue;
        FUZZ_CHECK(address && it.value().toString() == *address, it.value().toString());
    }
    server->clearRequests();
    return 0;
}
