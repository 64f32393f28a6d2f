#pragma once

#include <QColor>

// The learning module's own colours: its pages are drawn in ink on a ground
// of their own in both themes, matching the scenes' paper.
namespace learning {

QColor ink(bool dark);         // #F5F5F5 / #171717
QColor muted(bool dark);       // #B8B8B8 / #606060
QColor ground(bool dark);      // #151515 / #F6F6F6
QColor track(bool dark);       // progress track and card border: #454545 / #DADADA
QColor cardFill(bool dark);    // #292929 / white
QColor inverseFill(bool dark); // #F5F5F5 / #171717
QColor chipBorder(bool dark);  // #2D2D2D / #EBEBEB

} // namespace learning
