#pragma once

#include <QWidget>

// The small handle bar at the top of sheets: 36 x 4, rounded, in the line
// colour, centred with 12 px above and 8 px below.
class SheetGrabber : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 36;
    static constexpr int kThickness = 4;
    static constexpr int kTop = 12;
    static constexpr int kBottom = 8;

    explicit SheetGrabber(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {kWidth, kTop + kThickness + kBottom}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
