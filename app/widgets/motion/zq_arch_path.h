#pragma once

#include <QPainterPath>
#include <QRectF>

// The pointed arch of the brand mark inside rect: up from the left foot,
// over the apex at the top centre, down to the right foot; closed along the
// base unless open.
QPainterPath zqArchPath(const QRectF &rect, bool open = false);
