#pragma once

// Whether a compositing manager runs on the application's X11 display (it
// owns the selection _NET_WM_CM_S<screen>). True where that cannot be asked
// (another window system, or a build without xcb), which is the usual case.
bool x11CompositingManagerRunning();
