#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class ZQButton;

// Sign-in guidance for the Google sign-in screen: why the same Google account
// connects the AI, that security requests on Google's pages come from Google,
// and a button that opens the full explanation.
class LoginGuidance : public QWidget {
    Q_OBJECT
public:
    explicit LoginGuidance(QWidget *parent = nullptr);

    ZQButton *detailsButton() const { return m_details; }

    // The details dialog: the two sign-in stages, what Google asks and what
    // the application receives, with the privacy policy one tap away.
    static QCoro::Task<void> showDetails(QWidget *context);
    // Its paragraphs' text keys, in order.
    static QStringList detailKeys();

private:
    void rebuild();
    ZQButton *m_details = nullptr;
};
