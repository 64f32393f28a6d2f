#include "host_session.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    HostSession session;
    session.start();
    return session.exec();
}
