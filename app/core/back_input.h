#pragma once

class QKeyEvent;

// Going back, as every screen takes it: the system back key, Escape and
// Alt+Left from the keyboard, and the mouse's back button.
namespace BackInput {

// Escape without modifiers, Alt+Left or the system back key.
bool isBackKey(const QKeyEvent &event);

// Once per application: the mouse's back button becomes a system back key at
// the widget it is pressed on, so it goes up the views as keys do; and back
// keys that reach a web page's view go to the views around it instead (a web
// page never hands them on, so it would keep them).
void install();

} // namespace BackInput
