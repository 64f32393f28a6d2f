#pragma once

#include "services/diagnostic_report_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

// The report button's action: sends the report, puts the reference on the
// clipboard and tells the user. One report at a time across the application.
class DiagnosticReportUi {
public:
    enum class MessageKind { info, error, success };
    // Shows a transient message for `view`; durationMs 0 means the kind's own.
    using Messenger = std::function<void(QWidget *view, MessageKind kind, const QString &text, int durationMs)>;

    static constexpr int kSuccessMessageMs = 12000;

    static QCoro::Task<void> submitDiagnosticFromUi(QWidget *view, QString code, std::optional<QString> page,
                                                    QString stage, std::optional<RoomFailure> failure = {},
                                                    DiagnosticFlags flags = {});

    static bool reportInFlight();
    // The window's message host installs itself here; without one the
    // messages go to the log.
    static void setMessenger(Messenger messenger);
    static void resetForTests();
};
