#include "main_window.h"

#include "app_entry.h"
#include "native_registration.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zarqelin"));
    QCoreApplication::setApplicationName(QStringLiteral("Zarqelin AI"));

    registerNativeServices();
    MainWindow window;
    window.show();
    zarqelinMain(window.frame());
    return app.exec();
}
