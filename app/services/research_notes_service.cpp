#include "services/research_notes_service.h"

#include "platform/cloud_app.h"
#include "platform/cloud_auth.h"
#include "platform/native_services.h"

ResearchNotesService::ResearchNotesService()
    : m_store(&ResearchNote::fromMap, [](const ResearchNote &note) { return note.toMap(); })
{
}

QString ResearchNotesService::key()
{
    const NativeServices &services = NativeServices::instance();
    if (!services.cloudApp || !services.cloudApp->hasDefaultApp() || !services.cloudAuth)
        throw CloudAppUnavailableError();
    const std::optional<CloudUser> user = services.cloudAuth->currentUser();
    if (user && !user->uid.isEmpty())
        return QStringLiteral("zarqelin_") + user->uid + QStringLiteral("_research_notes_v1");
    return QString::fromLatin1(kSharedKey);
}

QCoro::Task<void> ResearchNotesService::saveNote(ResearchNote note)
{
    const QString k = key();
    // A named change: GCC 12 destroys a lambda made inside a co_await
    // expression twice.
    const auto change = [note](QList<ResearchNote> list) {
        list.removeIf([&](const ResearchNote &n) { return n.id == note.id; });
        list.prepend(note);
        return list;
    };
    co_await m_store.update(k, change);
}

QCoro::Task<void> ResearchNotesService::deleteNote(QString id)
{
    const QString k = key();
    const auto change = [id](QList<ResearchNote> list) {
        list.removeIf([&](const ResearchNote &n) { return n.id == id; });
        return list;
    };
    co_await m_store.update(k, change);
}
