#pragma once

#include "widgets/snack_bar_message.h"

#include <QPointer>
#include <QWidget>

// The window's message host: a layer over the pages that shows at most one
// message, floating 16 pixels from the sides and 12 from the bottom. Outside
// the message it lets every click through.
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideMargin = 16;
    static constexpr int kBottomMargin = 12;

    explicit SnackBarHost(QWidget *parent);

    // The nearest host above widget: a host child of widget or of one of its ancestors.
    static SnackBarHost *of(const QWidget *widget);

    // Removes whatever is shown, shows message, and removes it after
    // removalDelayMs unless something else has replaced it by then.
    void showMessage(SnackBarMessage *message, int removalDelayMs);
    void removeAll();
    SnackBarMessage *current() const { return m_current; }

    // Multiplies every removal delay (tests run in milliseconds).
    static void setTimeScaleForTests(double scale);

signals:
    // A message's timer fired; removed tells whether that message was still shown.
    void messageExpired(SnackBarMessage *message, bool removed);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void place();

    QPointer<SnackBarMessage> m_current;
};
