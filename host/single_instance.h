#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running copy of the program per data folder, as the desktop keeps one
// running copy of an application: every copy reads the notes once and writes
// its whole list back, so two copies on one folder would lose each other's
// notes. The copy that holds the folder's lock file serves a local socket;
// a later start asks it through the socket to bring its window forward and
// leaves. A copy that died (even by kill -9) leaves a lock that the next
// start takes over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This copy holds the data folder (or the folder cannot hold a lock:
        // start-up then reports the folder as it would anyway).
        Ours,
        // The running copy was asked to come forward and said it would.
        Forwarded,
        // A running copy holds the folder but did not answer in time.
        Unreachable,
    };

    // How long a start waits for the running copy to answer, or for a copy
    // that is closing to let go of the folder.
    static constexpr int kReachLimitMs = 5000;

    explicit SingleInstance(QString dataFolder, QObject *parent = nullptr);
    // Stops serving and lets go of the folder.
    ~SingleInstance() override;

    // Takes the data folder for this copy, or asks the copy that holds it to
    // come forward. Blocks for at most limitMs; run it before anything is
    // written to the folder.
    Claim claim(int limitMs = kReachLimitMs);

    // The lock file in the data folder, and the local socket of the copy that
    // holds it: in the user's own runtime folder, named for the user and the
    // data folder.
    static QString lockPath(const QString &dataFolder);
    static QString socketPath(const QString &dataFolder);

signals:
    // A later start asked this copy to bring its window forward.
    void forwardRequested();

private:
    void serve();
    void answer(QLocalSocket *socket);
    bool askToComeForward(int limitMs) const;

    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
