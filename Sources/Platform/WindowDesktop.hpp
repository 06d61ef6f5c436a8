#pragma once

#include <xcb/xcb.h>

namespace wraithly {

class X11Connection;

// Asks the window manager to move a top-level client window that is on
// screen to the desktop (workspace) the user is on, keeping its place there
// (an EWMH _NET_WM_DESKTOP client message). Does nothing when the window is
// already there, is on every desktop, has not been managed yet, or there is
// no EWMH window manager. Waits until the X server has passed the request
// on, so that what is asked next of the window manager, on this connection or
// another (Qt's mapping, raising, activating), reaches it after it.
void moveToCurrentDesktop(X11Connection& connection, xcb_window_t window);

}  // namespace wraithly
