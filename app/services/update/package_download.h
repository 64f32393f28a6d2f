#pragma once

#include "services/update/trusted_update_address.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>

#include <functional>

class QFile;

// One package download: a GET that follows at most five redirects by hand,
// each to a trusted address, and streams the body into a file while hashing
// it, so the package is never held in memory and never read twice.
struct PackageDownload {
    static constexpr int kMaxRedirects = 5;

    struct Limits {
        qint64 maxBytes = 0;
        int requestTimeoutMs = 30000; // until the response, and each silence of the body
        QDeadlineTimer deadline;      // the whole download, redirects included
    };

    struct Result {
        qint64 received = 0;
        qint64 declaredLength = -1; // -1: the reply declared none
        QString sha256;             // lower case, of the received bytes
    };

    // Throws UpdateHttpError (refused, redirect faults, limits), UpdateFormatError
    // (a body shorter than declared), UpdateNetworkError, UpdateFileSystemError
    // or TimeoutError. onProgress gets received / declared after each written
    // piece when a length was declared.
    static QCoro::Task<Result> run(QUrl url, QFile *out, Limits limits, TrustedUpdateAddress::Predicate isTrusted,
                                   std::function<void(double)> onProgress);
};
