#pragma once

#include "core/design/zq_button.h"
#include "core/design/zq_text_style.h"

#include <QColor>

class QWidget;

// Styles of the Arabic catalogue pages, which read Arabic in every interface
// language: controls take the Arabic interface face, and colours are read
// from the brightness the widget is shown in when they are used, so a theme
// change needs no rebuild.
namespace CatalogStyle {

// The style with the Arabic interface face (letter spacing 0, line height 1.5 at least).
ZQTextStyle arabic(ZQTextStyle style);
// A theme button style in the Arabic interface face.
ZQButton::StyleFn button(ZQButton::Variant variant);
// The compact outlined button in the Arabic interface face.
ZQButton::StyleFn compactOutlined();

bool dark(const QWidget *widget);
QColor ink(const QWidget *widget);
QColor secondary(const QWidget *widget);
QColor muted(const QWidget *widget);

// A page of the catalogue: right to left, filled with the page colour, and
// taking the focus when first shown, so that no control of it starts out
// with a keyboard focus ring.
void makePage(QWidget *page);
// Only the focus part of makePage.
void focusWhenShown(QWidget *page);

} // namespace CatalogStyle
