#pragma once

#include "platform/cloud_documents.h"
#include "services/update/trusted_update_address.h"

#include <QString>
#include <QUrl>

#include <optional>

// The macOS release entry of the release document (app_config/version).
struct PlatformRelease {
    qint64 build = 0; // greater than 0
    QString version;  // not empty
    QUrl url;
    QString notes;
    std::optional<QString> sha256; // 64 hexadecimal digits, in the document's case
    int installerProtocol = 0;

    static constexpr const char *kDefaultNotes = "Pembaruan Zarqelin AI";

    // The release the document offers, or none when any requirement is not
    // met. The address must pass `isTrusted`. Never throws.
    static std::optional<PlatformRelease> parse(const DocumentData &data,
                                                const TrustedUpdateAddress::Predicate &isTrusted);

    // A decimal integer (optional sign, digits only) that fits in 64 bits;
    // none for anything else, a too large number included.
    static std::optional<qint64> parseDecimal(const QString &text);
    // The text form of a document value: strings as they are, integers in
    // decimal, other numbers as the document's number text, anything else none.
    static std::optional<QString> textForm(const DocumentData &value);
    // 64 hexadecimal digits, either case.
    static bool isSha256(const QString &text);
    // The address path's extension in lower case (".dmg"), or empty.
    static QString extensionOf(const QUrl &url);
};
