#pragma once

#include "services/update/trusted_update_address.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

class QFile;
class QNetworkReply;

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

    // The head of one reply as the HTTP stack hands it over: what the
    // download reads of it.
    struct ReplyHead {
        QVariant status; // invalid when no status came
        QByteArray location;
        QByteArray contentType;
        QVariant contentLength; // the stack's reading of Content-Length; invalid when none

        static ReplyHead of(const QNetworkReply &reply);
    };

    // What a head with a status tells the download: the next address to ask
    // (a redirect, resolved against `current` and trusted), or the body with
    // its declared length. `redirects` have been followed before this reply.
    struct Step {
        std::optional<QUrl> redirect;
        qint64 declaredLength = -1; // -1: the reply declared none
    };
    // Throws UpdateHttpError for a redirect fault or a refused reply.
    static Step stepFor(const QUrl &current, const ReplyHead &head, int redirects, qint64 maxBytes,
                        const TrustedUpdateAddress::Predicate &isTrusted);

    // Throws UpdateHttpError (refused, redirect faults, limits), UpdateFormatError
    // (a body shorter than declared), UpdateNetworkError, UpdateFileSystemError
    // or TimeoutError. onProgress gets received / declared after each written
    // piece when a length was declared.
    static QCoro::Task<Result> run(QUrl url, QFile *out, Limits limits, TrustedUpdateAddress::Predicate isTrusted,
                                   std::function<void(double)> onProgress);
};
