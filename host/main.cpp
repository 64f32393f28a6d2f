#include "another_copy_notice.h"
#include "host_session.h"
#include "main_window.h"
#include "single_instance.h"
#include "sqlite_preferences_store.h"

#include <QApplication>
#include <QStandardPaths>

#include <sys/stat.h>

int main(int argc, char **argv)
{
    // Before anything is written: what the program and the libraries it
    // loads create (the data folder, Qt's shader cache) is the user's alone,
    // whatever mask it was started with.
    ::umask(S_IRWXG | S_IRWXO);
    QApplication app(argc, argv);

    // One copy per data folder, before anything is written to it.
    HostSession::nameProgram();
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    SingleInstance instance(dataFolder);
    switch (instance.claim()) {
    case SingleInstance::Claim::Forwarded:
        return 0;
    case SingleInstance::Claim::Unreachable:
        return AnotherCopyNotice::show(SqlitePreferencesStore::defaultPath());
    case SingleInstance::Claim::Ours:
        break;
    }

    HostSession session;
    QObject::connect(&instance, &SingleInstance::forwardRequested, session.window(), &MainWindow::comeForward);
    session.start();
    return session.exec();
}
