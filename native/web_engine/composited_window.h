#pragma once

class QWidget;

// A window that holds a web view is drawn through OpenGL: Qt composes the
// view's picture with the window's widgets there. Qt turns a window that is
// already on screen to that by destroying its native window and making a new
// one, so on X11 the window vanishes and comes back black until the new
// surface has been drawn once (about half a second with a software renderer).
// Switched here, before a view's first picture, the window keeps its native
// window and its picture.
namespace CompositedWindow {

// Makes the shown top-level `window` draw composited from now on, in place.
// True when it does (or did already); false where Qt's own switch stands: not
// X11, a window not made yet (Qt makes it composited from the start), Qt
// Quick drawing in software (no view needs it) or no OpenGL for this window.
bool switchInPlace(QWidget *window);

} // namespace CompositedWindow
