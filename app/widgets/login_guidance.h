#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class ZQButton;
class ZQText;

// Sign-in guidance: why the same Google account is needed, that security
// requests on Google pages come from Google, and a button that opens the
// details dialog.
class LoginGuidance : public QWidget {
    Q_OBJECT
public:
    explicit LoginGuidance(QWidget *parent = nullptr);

    ZQButton *detailsButton() const { return m_details; }
    // The details dialog: why there are two sign-ins and what is shared.
    static QCoro::Task<void> showDetails(QWidget *context);
    // The dialog's paragraphs, as text-table keys, in order.
    static QStringList detailKeys();

private:
    void applyTexts();

    ZQText *m_body = nullptr;
    ZQText *m_security = nullptr;
    ZQButton *m_details = nullptr;
};
