#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// Why an assistant tab failed to show its notebook. Made once per failure and
// never changed; a diagnostic report carries its identifiers.
struct RoomFailure {
    QString stage; // "agent-url", "web-document", "composer-ready", "room-load"
    QString code;  // e.g. "http-503", "not-ready-timeout", "google-permission"
    QString agentId;
    QString attemptId; // the tab's diagnostic id of the address fetch
    QString eventId;   // a fresh diagnostic id for this failure
    std::optional<QString> reason;
    std::optional<QString> pageScheme;

    // The identifiers safe to send: "attempt_id", "event_id", "agent_id", then
    // "reason" and "page_scheme" when present; a value outside its pattern
    // becomes "unknown".
    nlohmann::ordered_json metadata() const;
};

// 32 lower-case hexadecimal digits from 16 bytes of the system's secure
// random generator.
QString newDiagnosticId();
