#pragma once

#include "core/design/zq_radius.h"

#include <QWidget>
#include <optional>

// A raised surface painted from the theme's card style: white (or #292929)
// with a 1-pixel border and 24-pixel corners. Content goes in its layout.
class ZQCard : public QWidget {
    Q_OBJECT
public:
    explicit ZQCard(QWidget *parent = nullptr);

    // Overrides of the theme's values, for cards with a fill of their own.
    void setFill(std::optional<QColor> fill);
    void setBorder(std::optional<QColor> border);
    void setCorners(std::optional<ZQCorners> corners);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_fill;
    std::optional<QColor> m_border;
    std::optional<ZQCorners> m_corners;
};
