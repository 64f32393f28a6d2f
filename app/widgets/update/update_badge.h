#pragma once

#include <QWidget>

// A round badge holding the system-update icon.
class UpdateBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kIcon = "system_update_outlined";

    explicit UpdateBadge(int diameter, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
