/*
 * Builds a message panel in the theme of the calling widget and hands it to the host found from
 * that widget. The typed shortcuts all go through show(), which settles the duration and copes
 * with a missing host.
 */
#include "widgets/app_snack_bar.h"

#include "core/design/app_theme.h"
#include "widgets/snack_bar_host.h"

int AppSnackBar::defaultDurationMs(SnackType type)
{
    switch (type) {
    case SnackType::Info:
        return kInfoMs;
    case SnackType::Success:
        return kSuccessMs;
    case SnackType::Warning:
        return kWarningMs;
    case SnackType::Error:
        // Errors leave the switch and share the final return, so a value outside the enum also
        // gets the longest duration.
        break;
    }
    return kErrorMs;
}

SnackBarMessage *AppSnackBar::show(QWidget *context, const QString &message, SnackType type,
                                   std::optional<int> durationMs, std::optional<SnackAction> action)
{
    // The host is looked up before the panel is built, so without one nothing is allocated and the
    // action is dropped.
    SnackBarHost *host = SnackBarHost::of(context);
    if (!host)
        return nullptr;
    auto *panel = new SnackBarMessage(type, message, AppTheme::isDarkAt(context), std::move(action));
    // A supplied duration wins even when it is 0. An info message without one is given 2600 + 200
    // = 2800 ms.
    host->showMessage(panel, durationMs.value_or(defaultDurationMs(type)) + kRemovalGraceMs);
    return panel;
}

SnackBarMessage *AppSnackBar::info(QWidget *context, const QString &message)
{
    return show(context, message, SnackType::Info);
}

SnackBarMessage *AppSnackBar::success(QWidget *context, const QString &message, std::optional<int> durationMs,
                                      std::optional<SnackAction> action)
{
    return show(context, message, SnackType::Success, durationMs, std::move(action));
}

SnackBarMessage *AppSnackBar::warning(QWidget *context, const QString &message)
{
    return show(context, message, SnackType::Warning);
}

SnackBarMessage *AppSnackBar::error(QWidget *context, const QString &message)
{
    return show(context, message, SnackType::Error);
}

void AppSnackBar::clear(QWidget *context)
{
    if (SnackBarHost *host = SnackBarHost::of(context))
        host->removeAll();
}
