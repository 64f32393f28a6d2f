#include "single_instance.h"

#include "core/private_storage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <unistd.h>

namespace {

constexpr char kForward[] = "forward";
constexpr char kWillDo[] = "ok";
// How long a connection may stay open before it has asked what it wants.
constexpr int kRequestLimitMs = 2000;
constexpr int kConnectLimitMs = 1000;
constexpr int kRetryMs = 100;
constexpr qint64 kLineLimit = 64;

QString folderIdentity(const QString &dataFolder)
{
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()) : canonical;
}

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject *parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder))
{
}

SingleInstance::~SingleInstance()
{
    // The socket first: nobody is told to wait for a copy that is gone.
    delete m_server;
    m_server = nullptr;
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::lockPath(const QString &dataFolder) { return dataFolder + QStringLiteral("/instance.lock"); }

QString SingleInstance::socketPath(const QString &dataFolder)
{
    // The user's own runtime folder (Qt makes it, or checks that it is the
    // user's and closed to others); the name holds the user as well, for
    // the temporary folder that stands in when there is none.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(folderIdentity(dataFolder)), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("%1/zarqelin-ai-%2-%3")
        .arg(folder, QString::number(::geteuid()), QString::fromLatin1(digest.left(16)));
}

SingleInstance::Claim SingleInstance::claim(int limitMs)
{
    // The lock lives in the data folder, reached by its real path, which must
    // be the user's own first; a refused folder is reported by the start-up.
    const PrivateStorage::RealFolder folder = PrivateStorage::makeRealFolder(m_dataFolder, true);
    if (!folder.ready) {
        qWarning().noquote() << "[Host] No lock in a data folder that is not the user's own";
        return Claim::Ours;
    }
    m_dataFolder = folder.path;
    m_lock = std::make_unique<QLockFile>(lockPath(m_dataFolder));
    // A lock goes stale only with its process, never with age: the running
    // copy may run for weeks.
    m_lock->setStaleLockTime(0);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Takes over the lock of a copy that died.
        if (m_lock->tryLock(0)) {
            serve();
            return Claim::Ours;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            qWarning().noquote() << "[Host] The data folder's lock cannot be taken (error" << m_lock->error()
                                 << "); starting without it";
            m_lock.reset();
            return Claim::Ours;
        }
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0)
            break;
        if (askToComeForward(int(left))) {
            qInfo().noquote() << "[Host] The copy already running on this data folder comes forward instead";
            return Claim::Forwarded;
        }
        // A copy that is starting serves in a moment; one that is closing
        // lets go of the folder in a moment.
        QThread::msleep(ulong(std::min<qint64>(kRetryMs, std::max<qint64>(0, limitMs - clock.elapsed()))));
    }
    qWarning().noquote() << "[Host] Another copy holds the data folder and did not answer within" << limitMs << "ms";
    m_lock.reset();
    return Claim::Unreachable;
}

bool SingleInstance::askToComeForward(int limitMs) const
{
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    socket.connectToServer(socketPath(m_dataFolder));
    if (!socket.waitForConnected(std::min(limitMs, kConnectLimitMs)))
        return false;
    socket.write(kForward);
    socket.write("\n");
    while (socket.bytesToWrite() > 0) {
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0 || !socket.waitForBytesWritten(int(left)))
            return false;
    }
    while (!socket.canReadLine()) {
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(int(left)))
            return false;
    }
    return socket.readLine(kLineLimit).trimmed() == kWillDo;
}

void SingleInstance::serve()
{
    const QString path = socketPath(m_dataFolder);
    // What a copy that died left there: the lock says nobody serves it.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            answer(socket);
    });
    if (!m_server->listen(path)) {
        qWarning().noquote() << "[Host] Later starts cannot reach this copy:" << m_server->errorString();
        return;
    }
    // Once the program quits, a later start waits for the folder instead of
    // handing over to a copy that is going.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, m_server, &QLocalServer::close);
}

void SingleInstance::answer(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kRequestLimitMs, socket, [socket] { socket->abort(); });
    QPointer<QLocalSocket> guard(socket);
    auto read = [this, guard] {
        if (!guard || !guard->canReadLine()) {
            if (guard && guard->bytesAvailable() > kLineLimit)
                guard->abort();
            return;
        }
        if (guard->readLine(kLineLimit).trimmed() != kForward) {
            guard->abort();
            return;
        }
        qInfo().noquote() << "[Host] A later start asked this copy to come forward";
        emit forwardRequested();
        if (guard) {
            guard->write(kWillDo);
            guard->write("\n");
            guard->disconnectFromServer();
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    read(); // what came with the connection
}
