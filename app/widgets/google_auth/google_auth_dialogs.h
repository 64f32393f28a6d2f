#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The sign-in screen's dialogs, opened on the modal layer above `context`.
// Each completes with the answer, or absent when dismissed without one.
namespace GoogleAuthDialogs {

enum class MismatchAnswer { exit, switchAccount };

// "Connect AI later?": true leaves, false continues. A click outside dismisses it.
QCoro::Task<std::optional<bool>> confirmCancel(QWidget *context);
// "Confirm Google Account" with the application e-mail (or "Same account"):
// true = signed in already, false = check again. Only its buttons close it.
QCoro::Task<std::optional<bool>> confirmSameAccount(QWidget *context, QString appEmail);
// "Google Account Mismatch" with both addresses. Only its buttons close it.
QCoro::Task<std::optional<MismatchAnswer>> accountMismatch(QWidget *context, QString googleEmail, QString appEmail);
// "Having trouble signing in?": true = try again. A click outside dismisses it.
QCoro::Task<std::optional<bool>> signInHelp(QWidget *context);

// The help dialog's title, body lines and close label in the current language.
QString helpTitle();
QStringList helpBodyLines();
QString helpGotIt();

} // namespace GoogleAuthDialogs
