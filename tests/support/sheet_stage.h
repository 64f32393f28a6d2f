#pragma once

#include "widgets/adaptive_sheet.h"

#include <QResizeEvent>
#include <QWidget>

// A window-like widget with a modal layer over its whole area, for opening
// sheets outside the root view (layout checks of sheet content).
class SheetStage : public QWidget {
public:
    explicit SheetStage(QWidget *parent = nullptr) : QWidget(parent)
    {
        page = new QWidget(this);
        layer = new ModalLayer(this);
    }
    QWidget *page;
    ModalLayer *layer;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        page->setGeometry(rect());
        layer->setGeometry(rect());
    }
};
