#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

class PageController;

// Classifies the pages a Google sign-in passes through: the account-management
// page (where the signed-in e-mail is read) and Google's refusal page.
class GoogleConnectionNavigation {
public:
    static constexpr int kPageTextLimitMs = 3000;

    static bool isAccountPage(const QUrl &address);
    // Never fails; the page's text is read (at most limitMs) only when the
    // address alone does not decide.
    static QCoro::Task<bool> isGoogleRejectionPage(PageController *controller, QUrl address,
                                                   int limitMs = kPageTextLimitMs);
    static bool isGoogleRejectionText(const QString &text);
};
