#pragma once

#include "models/room_failure.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// A report's flags, sent as given and in this order.
using DiagnosticFlags = QList<QPair<QString, bool>>;

// Privacy-safe failure reports to the maker's diagnostic function. The reply's
// reference ("ZQ-" + six upper-case hex digits) is remembered per failure
// event, so the same failure is never reported twice.
class DiagnosticReportService {
public:
    static constexpr int kTokenLimitMs = 2000;
    static constexpr int kExchangeLimitMs = 8000;
    static constexpr int kMaxRemembered = 100;
    static constexpr const char *kPath = "/submitDiagnosticReport";

    // The reference, or nullopt when the report did not get one. Never fails.
    static QCoro::Task<std::optional<QString>> send(QString code, std::optional<RoomFailure> failure,
                                                    DiagnosticFlags flags, std::optional<QString> page,
                                                    QString stage);

    static nlohmann::ordered_json payload(const QString &code, const std::optional<RoomFailure> &failure,
                                          const DiagnosticFlags &flags, const std::optional<QString> &page,
                                          const QString &stage);

    // Scheme, host, non-default port and path of an http(s) address, with
    // query and fragment dropped and personal path segments replaced by
    // "REDACTED"; "unknown" for anything else.
    static QString safePage(const std::optional<QString> &address);

    // The cloud account user's ID token, when there is one.
    static QCoro::Task<std::optional<QString>> currentToken();

    static bool isReference(const QString &text);

    static void resetForTests();
    static void setLimitsForTests(int tokenLimitMs, int exchangeLimitMs);
};
