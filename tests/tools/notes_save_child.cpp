// Saves notes one after another through the notes service and the SQLite
// preferences store, printing each id once its save has returned; or lists
// the ids a store holds. The durability test kills it mid-save and reads the
// store back.
//
//   notes_save_child save <database> <id prefix>
//   notes_save_child list <database>

#include "base/detached.h"
#include "platform/native_services.h"
#include "services/bookmark_service.h"
#include "services/telemetry_service.h"
#include "sqlite_preferences_store.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

BookmarkModel savedNote(const QString &id, int n)
{
    BookmarkModel::Fields f;
    f.id = id;
    f.title = QStringLiteral("Catatan ke-%1").arg(n);
    f.agentId = QStringLiteral("catatan_mandiri");
    f.agentTitle = QStringLiteral("Catatan Pribadi");
    f.fieldName = QStringLiteral("Catatan Pribadi");
    f.fieldId = QStringLiteral("general");
    f.fullAnswer = QStringLiteral("Ringkasan bab thaharah, bagian %1.").arg(n);
    f.createdAt = zq::DateTime::now();
    f.updatedAt = f.createdAt;
    f.documentKind = BookmarkDocumentKind::personalNote;
    f.verificationStatus = BookmarkVerificationStatus::notApplicable;
    return BookmarkModel(f);
}

QCoro::Task<void> saveForever(QString prefix)
{
    for (int n = 0;; ++n) {
        const QString id = prefix + QString::number(n);
        const BookmarkModel note = savedNote(id, n);
        co_await BookmarkService::instance().addBookmark(note);
        std::fputs((id + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
}

QCoro::Task<void> listAndQuit()
{
    const QList<BookmarkModel> notes = co_await BookmarkService::instance().getBookmarks();
    for (const BookmarkModel &note : notes)
        std::fputs((note.id() + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: notes_save_child save <database> <prefix> | list <database>\n", stderr);
        return 2;
    }
    NativeServices::instance().preferences = std::make_shared<SqlitePreferencesStore>(args.at(2));
    // Started from the event loop, so a quit always reaches a running loop.
    if (args.at(1) == QLatin1String("save") && args.size() >= 4)
        QTimer::singleShot(0, &app, [prefix = args.at(3)] { zq::runDetached(saveForever(prefix)); });
    else if (args.at(1) == QLatin1String("list"))
        QTimer::singleShot(0, &app, [] { zq::runDetached(listAndQuit()); });
    else
        return 2;
    const int code = app.exec();
    NativeServices::reset();
    return code;
}
