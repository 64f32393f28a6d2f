#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class AdaptiveSheet;
class ZQButton;
class ZQText;

// Asks whether to close one open assistant tab to make room for another
// when the tab limit is reached.
class TabLimitDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCorner = 28;

    TabLimitDialog(QString closeTitle, QString openTitle, AdaptiveSheet *sheet);

    // The texts in the interface language; titles are quoted as given.
    static QString title();
    static QString message(const QString &closeTitle, const QString &openTitle);
    static QString confirmLabel();

    // Shows the dialog over context's window; true only when the user
    // confirms (cancel, a click outside and Escape give false).
    static QCoro::Task<bool> ask(QWidget *context, QString closeTitle, QString openTitle);

    ZQText *titleView() const { return m_title; }
    ZQText *messageView() const { return m_message; }
    ZQButton *cancelButton() const { return m_cancel; }
    ZQButton *confirmButton() const { return m_confirm; }

private:
    ZQText *m_title = nullptr;
    ZQText *m_message = nullptr;
    ZQButton *m_cancel = nullptr;
    ZQButton *m_confirm = nullptr;
};
