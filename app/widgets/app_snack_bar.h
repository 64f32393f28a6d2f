#pragma once

#include "widgets/snack_bar_message.h"

#include <QString>
#include <optional>

class QWidget;

// Short transient messages at the bottom of the window, one at a time: each
// new message replaces the one on screen.
class AppSnackBar {
public:
    static constexpr int kInfoMs = 2600;
    static constexpr int kSuccessMs = 2600;
    static constexpr int kWarningMs = 3000;
    static constexpr int kErrorMs = 4000;
    // A message is taken away at the latest this long after its duration.
    static constexpr int kRemovalGraceMs = 200;

    static int defaultDurationMs(SnackType type);

    // Shows message (already translated) in the message host above context.
    // Returns the shown message, or null when there is no host.
    static SnackBarMessage *show(QWidget *context, const QString &message, SnackType type = SnackType::Info,
                                 std::optional<int> durationMs = {}, std::optional<SnackAction> action = {});
    static SnackBarMessage *info(QWidget *context, const QString &message);
    static SnackBarMessage *success(QWidget *context, const QString &message, std::optional<int> durationMs = {},
                                    std::optional<SnackAction> action = {});
    static SnackBarMessage *warning(QWidget *context, const QString &message);
    static SnackBarMessage *error(QWidget *context, const QString &message);
    // Removes every message of the host above context; nothing when there is none.
    static void clear(QWidget *context);
};
