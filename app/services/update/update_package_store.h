#pragma once

#include "services/update/trusted_update_address.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

// Downloads an installer package from a trusted address into the updates
// folder and proves it with its SHA-256 digest before anyone may use it. A
// verified package already there is reused; a half-written file never has
// the final name; older packages are pruned.
class UpdatePackageStore {
public:
    struct Options {
        QString directory;
        qint64 minBytes = 5 * 1024 * 1024;
        qint64 maxBytes = 512LL * 1024 * 1024;
        int requestTimeoutMs = 30000;
        int totalTimeoutMs = 1200 * 1000;
        TrustedUpdateAddress::Predicate isTrusted;
    };

    static constexpr const char *kVariant = "standard";
    static constexpr const char *kPendingRecord = "pending_install.json";

    explicit UpdatePackageStore(Options options);

    const Options &options() const { return m_options; }
    bool isBusy() const { return m_busy; }

    // The verified package file. Throws UpdateStateError (a download already
    // running), UpdateFormatError (invalid request, unsupported format,
    // failed integrity), UpdateHttpError (refused, redirects, limits),
    // UpdateNetworkError, UpdateFileSystemError or TimeoutError. A failure
    // leaves no partial file and never touches a verified package.
    QCoro::Task<QString> obtain(qint64 build, QString sha256, std::function<void(double)> onProgress,
                                QString platform, QUrl url);

    // True exactly when sha256 is 64 hexadecimal digits, the file is a plain
    // file (not a link) of minBytes..maxBytes and its digest matches.
    QCoro::Task<bool> verified(QString file, QString sha256);
    // SHA-256 of the file's bytes, 64 lower-case hexadecimal digits.
    static QCoro::Task<QString> digest(QString file);

    // Keeps at most one older package besides `keep` and the package of a
    // pending installation. Never fails.
    void prune(const QString &prefix, const QString &keep);

    // File names in the updates folder.
    static QString packagePrefix(const QString &platform);
    static QString targetName(const QString &platform, qint64 build, const QString &sha256, const QString &extension);
    static QString partialPath(const QString &target, qint64 processId);

private:
    // Partial downloads of this process, and of processes that no longer run
    // (a crashed download), go before a new download starts.
    void removeStalePartials() const;

    Options m_options;
    bool m_busy = false;
};
