// The assistant availability document app_config/agents, as the cloud
// database hands it over when the maker's service gives no answer.
//
// Properties: the service always answers with the built-in assistants in
// their order; each is "active" or "coming_soon"; a set of ids from the
// document is applied only when it has at least one id, and then exactly the
// assistants it names (or whose family it names) are active.

#include "base/bounded_json.h"
#include "fake_cloud_documents.h"
#include "fuzz_support.h"
#include "platform/native_services.h"
#include "services/agent_service.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    const auto input = zq::parseBoundedJson(std::string_view(reinterpret_cast<const char *>(data), size));
    if (input.is_discarded())
        return -1;
    Fuzz::Services services([] { AgentService::resetForTests(); });
    auto documents = std::make_shared<FakeCloudDocuments>();
    documents->put(QString::fromLatin1(AgentService::kAvailabilityDocument), input);
    NativeServices::instance().cloudDocuments = documents;

    QSet<QString> named;
    if (input.is_object()) {
        const auto ids = input.find("active_agent_ids");
        if (ids != input.end() && ids->is_array())
            for (const auto &element : *ids)
                if (element.is_string())
                    named.insert(QString::fromStdString(element.get<std::string>()));
    }
    const QSet<QString> active = named.isEmpty() ? AgentService::defaultActiveAgentIds() : named;

    const QList<AgentModel> agents = Fuzz::finish(AgentService().getAgents(true));
    const QList<AgentModel> builtIn = AgentModel::defaultAgents();
    FUZZ_CHECK(agents.size() == builtIn.size(), QString::number(agents.size()));
    for (qsizetype i = 0; i < agents.size(); ++i) {
        const AgentModel &agent = agents.at(i);
        FUZZ_CHECK(agent.agentId == builtIn.at(i).agentId, agent.agentId);
        const QString &id = agent.agentId;
        const bool on = active.contains(id)
            || (id.startsWith(QLatin1String("fiqh_vavezedaze")) && active.contains(QStringLiteral("fiqh_vavezedaze")))
            || (id.startsWith(QLatin1String("fiqh_syafii")) && active.contains(QStringLiteral("fiqh_syafii")));
        FUZZ_CHECK(agent.status == QLatin1String(on ? AgentModel::kActive : AgentModel::kComingSoon),
                   id + QLatin1Char(' ') + agent.status);
    }
    return 0;
}
